// The card's "Ver en la agenda": an appointment the agenda has a column for is shown there; one it
// has none for is explained in the card instead of selecting nothing.
import { render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeAll, expect, test } from 'vitest';

import { installHost, StandInHost } from '../store/standInHost';
import { PatientCard } from './PatientCard';

const host = new StandInHost();
let root: HTMLElement;

beforeAll(() => {
  installHost(host);
});
afterEach(() => {
  act(() => render(null, root));
  root.remove();
});

test('"Ver en la agenda" of an appointment with no column says why and shows nothing', async () => {
  root = document.createElement('div');
  document.body.appendChild(root);
  const shown: string[] = [];
  act(() =>
    render(
      <PatientCard
        dni="30111222"
        onClose={() => undefined}
        onShowAppointment={(id) => shown.push(id)}
        agendaView={{ columns: [{ id: 'gomez', firstName: 'Laura', lastName: 'Gómez' }], solo: false, ownOnly: false }}
      />,
      root,
    ),
  );
  const row = (id: string, professionalId: string, professionalName: string) => ({
    id,
    localDate: '2026-03-02',
    startsAt: null,
    professionalId,
    professionalName,
    status: 'RESERVADO',
    next: false,
  });
  await act(async () => {
    host.named('patientAppointments').at(-1)!.resolve({
      patient: { id: '30111222', dni: '30111222', firstName: 'María', lastName: 'Pérez', isPrivate: true },
      canEdit: false,
      ownOnly: false,
      appointments: [row('con-baja', 'ferreyra', 'Ferreyra, Julián'), row('con-gomez', 'gomez', 'Gómez, Laura')],
    });
    await new Promise((done) => setTimeout(done, 0));
  });
  const dateLink = (id: string) => root.querySelector(`tr[data-id="${id}"] .visit-date button`) as HTMLButtonElement;
  act(() => dateLink('con-baja').click());
  expect(shown).toEqual([]);
  expect(root.querySelector('.visit-note')?.textContent).toBe('Ese turno es con Ferreyra, Julián, que no está activo: la agenda no lo muestra.');
  act(() => dateLink('con-gomez').click());
  expect(shown).toEqual(['con-gomez']);
});
