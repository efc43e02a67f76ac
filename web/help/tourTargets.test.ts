import { describe, expect, it } from 'vitest';

import { appointmentCard, openAdminTab } from './tourTargets';

function agenda(statuses: string[]): HTMLElement {
  const root = document.createElement('div');
  root.innerHTML = statuses.map((status, at) => `<div class="appt st-${status}" id="c${at}"></div>`).join('');
  return root;
}

describe('appointmentCard', () => {
  it.each([
    ['the waiting room first', ['RESERVADO', 'CONFIRMADO', 'EN_SALA', 'EN_SALA'], 'c2'],
    ['then a confirmed appointment', ['ATENDIDO', 'RESERVADO', 'CONFIRMADO'], 'c2'],
    ['then a booked one', ['ATENDIDO', 'RESERVADO', 'RESERVADO'], 'c1'],
    ['then any card not cancelled', ['CANCELADO_PACIENTE', 'CANCELADO_CONSULTORIO', 'AUSENTE', 'ATENDIDO'], 'c2'],
    ['in attention counts as not cancelled', ['CANCELADO_CONSULTORIO', 'EN_ATENCION'], 'c1'],
    ['none when all are cancelled', ['CANCELADO_PACIENTE', 'CANCELADO_CONSULTORIO'], null],
    ['none on an empty agenda', [], null],
  ])('%s', (_name, statuses, id) => {
    expect(appointmentCard(agenda(statuses))?.id ?? null).toBe(id);
  });
});

describe('openAdminTab', () => {
  it('clicks the sub-tab whose trimmed label matches exactly', () => {
    const root = document.createElement('div');
    root.innerHTML =
      '<div class="subtabs"><button> Obras sociales </button><button>Obras sociales y más</button></div>';
    const clicked: string[] = [];
    for (const button of root.querySelectorAll('button')) {
      button.addEventListener('click', () => clicked.push(button.textContent ?? ''));
    }
    openAdminTab('Obras sociales', root);
    openAdminTab('Usuarios', root);
    expect(clicked).toEqual([' Obras sociales ']);
  });
});
