// The dialog's own rules against a stand-in for the host: only the newest free-start answer
// counts, a change of professional, type or date drops the chosen start and its list at once, a
// patient chosen before opening is read by its DNI, a booking being saved keeps the dialog open
// and its late reply acts on no other dialog, and a refused booking keeps the patient it
// registered, clears the start and asks for the free starts again.
import { options, render, type VNode } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeAll, beforeEach, expect, test } from 'vitest';

import { installHost, StandInHost } from '../store/standInHost';
import type { Session } from '../ui/session';
import { NewAppointmentDialog } from './NewAppointmentDialog';
import type { Professional } from './records';

const host = new StandInHost();
let root: HTMLElement;
let created: [string, string][];

beforeAll(() => {
  installHost(host);
});
beforeEach(() => {
  host.calls = [];
  created = [];
  root = document.createElement('div');
  document.body.appendChild(root);
});
afterEach(() => {
  act(() => render(null, root));
  root.remove();
});

const session: Session = {
  user: { uid: 'u1', email: '', displayName: 'Sofía', claims: { orgId: 'local', role: 'SECRETARIA' } },
  orgId: 'local',
  role: 'SECRETARIA',
  solo: false,
};
const GOMEZ: Professional = { id: 'gomez', firstName: 'Laura', lastName: 'Gómez', specialties: [], insurers: {} };
const SLOT = (time: string) => `2026-03-02T${time}:00-03:00`;

async function flush() {
  await act(async () => {
    await new Promise((done) => setTimeout(done, 0));
  });
}

function open(defaults: { time?: string; patientDni?: string } = {}) {
  act(() =>
    render(
      <NewAppointmentDialog
        session={session}
        professionals={[GOMEZ]}
        defaults={{ date: '2026-03-02', professionalId: 'gomez', ...defaults }}
        onClose={() => undefined}
        onCreated={(id, date) => created.push([id, date])}
      />,
      root,
    ),
  );
  host.deliver('orgs/local/appointmentTypes', [
    { id: 'control', name: 'Control', durationMin: 15, active: true },
    { id: 'primera', name: 'Primera vez', durationMin: 30, active: true },
  ]);
  host.deliver('orgs/local/insurers', []);
}

const slotTexts = () => [...root.querySelectorAll('.slot')].map((b) => b.textContent);
const chosen = () => root.querySelector('.slot.chosen')?.textContent ?? null;
const button = (label: string) =>
  [...root.querySelectorAll('button')].find((b) => b.textContent === label) as HTMLButtonElement;
const lastCall = (name: string) => host.named(name).at(-1)!;

test('only the newest request’s free starts count, and the default time is chosen in them', async () => {
  open({ time: '10:30' });
  expect(lastCall('getAvailability').args).toEqual({ professionalId: 'gomez', date: '2026-03-02', typeId: 'control' });
  const older = lastCall('getAvailability');
  act(() => {
    const select = root.querySelectorAll('select')[0] as HTMLSelectElement;
    select.value = 'primera';
    select.dispatchEvent(new Event('change', { bubbles: true }));
  });
  const newer = lastCall('getAvailability');
  expect(newer.args.typeId).toBe('primera');
  newer.resolve({ slots: [SLOT('10:00'), SLOT('10:30')] });
  await flush();
  older.resolve({ slots: [SLOT('09:00')] });
  await flush();
  expect(slotTexts()).toEqual(['10:00', '10:30']);
  expect(chosen()).toBe('10:30');
});

/** Answers the read of the patient a caller chose by DNI. */
function storedPatient(dni: string, data: Record<string, unknown> | null) {
  const read = host.named('store.get').find((call) => call.args.path === `orgs/local/patients/${dni}`)!;
  read.resolve({ id: dni, path: read.args.path, exists: data !== null, data });
}

test.each(['33666777', '12345', '1234567890'])('a patient chosen before opening is read by its DNI %s, whatever its length', async (dni) => {
  open({ patientDni: dni });
  expect(host.named('searchPatients')).toHaveLength(0);
  storedPatient(dni, { dni, firstName: 'Lucía', lastName: 'Sosa', isPrivate: true, noShowCount: 0 });
  await flush();
  expect(root.querySelector('.band-text')?.textContent).toBe(`Sosa, Lucía · DNI ${dni} · Particular`);
});

test('a DNI handed over that is not stored opens its quick registration', async () => {
  open({ patientDni: '12345' });
  storedPatient('12345', null);
  await flush();
  expect(root.querySelector('.registration')?.textContent).toContain('DNI 12345 no está cargado.');
});

function pick(index: number, value: string) {
  act(() => {
    const select = root.querySelectorAll('.booking-top select')[index] as HTMLSelectElement;
    select.value = value;
    select.dispatchEvent(new Event('change', { bubbles: true }));
  });
}

test.each([
  { change: 'type', act: () => pick(1, 'primera') },
  { change: 'date', act: () => act(() => (root.querySelector('[aria-label="Día siguiente"]') as HTMLButtonElement).click()) },
  { change: 'professional', act: () => pick(0, 'perez') },
])('changing the $change drops the chosen start and its list at once, until the new list offers one', async ({ act: change }) => {
  act(() =>
    render(
      <NewAppointmentDialog
        session={session}
        professionals={[GOMEZ, { ...GOMEZ, id: 'perez', lastName: 'Pérez' }]}
        defaults={{ date: '2026-03-02', professionalId: 'gomez', patientDni: '33666777' }}
        onClose={() => undefined}
        onCreated={(id, date) => created.push([id, date])}
      />,
      root,
    ),
  );
  host.deliver('orgs/local/appointmentTypes', [
    { id: 'control', name: 'Control', durationMin: 15, active: true },
    { id: 'primera', name: 'Primera vez', durationMin: 30, active: true },
  ]);
  host.deliver('orgs/local/insurers', []);
  storedPatient('33666777', { dni: '33666777', firstName: 'Lucía', lastName: 'Sosa', isPrivate: true });
  lastCall('getAvailability').resolve({ slots: [SLOT('09:00')] });
  await flush();
  act(() => button('09:00').click());
  const loads = host.named('getAvailability').length;
  // every drawing of the dialog, the first one after the change included, leaves the old start out
  const drawnWithOldStart: boolean[] = [];
  const previous = options.diffed;
  options.diffed = (vnode: VNode) => {
    if (vnode.type === NewAppointmentDialog) drawnWithOldStart.push(root.querySelector('.slots .slot') !== null);
    previous?.(vnode);
  };
  try {
    change();
  } finally {
    options.diffed = previous;
  }
  expect(drawnWithOldStart.length).toBeGreaterThan(0);
  expect(drawnWithOldStart).not.toContain(true);
  expect(host.named('getAvailability')).toHaveLength(loads + 1);
  act(() => button('Dar turno').click());
  await flush();
  expect(host.named('bookAppointment')).toHaveLength(0);
  expect(root.querySelector('.form-error')?.textContent).toBe('Elegí un horario.');
  // the new list failing leaves nothing to book either
  lastCall('getAvailability').reject(Object.assign(new Error('No se pudo leer la agenda.'), { code: 'unavailable' }));
  await flush();
  act(() => button('Dar turno').click());
  await flush();
  expect(host.named('bookAppointment')).toHaveLength(0);
});

test('while saving the dialog cannot be closed, and a reply after it is gone acts on nothing', async () => {
  let closed = 0;
  const view = (key: number) => (
    <NewAppointmentDialog
      key={key}
      session={session}
      professionals={[GOMEZ]}
      defaults={{ date: '2026-03-02', professionalId: 'gomez', patientDni: '33666777' }}
      onClose={() => closed++}
      onCreated={(id, date) => created.push([id, date])}
    />
  );
  act(() => render(view(1), root));
  host.deliver('orgs/local/appointmentTypes', [{ id: 'control', name: 'Control', durationMin: 15, active: true }]);
  host.deliver('orgs/local/insurers', []);
  storedPatient('33666777', { dni: '33666777', firstName: 'Lucía', lastName: 'Sosa', isPrivate: true });
  lastCall('getAvailability').resolve({ slots: [SLOT('09:00')] });
  await flush();
  act(() => button('09:00').click());
  act(() => button('Dar turno').click());
  await flush();
  expect(button('Cancelar').disabled).toBe(true);
  expect((root.querySelector('[aria-label="Cerrar"]') as HTMLButtonElement).disabled).toBe(true);
  act(() => {
    root.querySelector('.modal-backdrop')!.dispatchEvent(new MouseEvent('mousedown', { bubbles: true }));
  });
  await flush();
  expect(closed).toBe(0);
  const booking = lastCall('bookAppointment');
  // the dialog goes anyway (its screen left) and another one opens in its place
  act(() => render(view(2), root));
  booking.resolve({ appointmentId: 'late', publicToken: 't' });
  await flush();
  expect(created).toEqual([]);
  expect(root.querySelector('.form-error')).toBeNull();
});

test('a refused booking keeps the registered patient, clears the start and reloads the free starts', async () => {
  open();
  lastCall('getAvailability').resolve({ slots: [SLOT('09:00'), SLOT('09:15')] });
  await flush();
  act(() => {
    const input = root.querySelector('.patient-search') as HTMLInputElement;
    input.value = '40111222';
    input.dispatchEvent(new Event('input', { bubbles: true }));
  });
  act(() => {
    root.querySelector('.search-row')!.dispatchEvent(new Event('submit', { bubbles: true, cancelable: true }));
  });
  lastCall('searchPatients').resolve({ mode: 'dni', patients: [], newPatientDni: '40111222' });
  await flush();
  for (const [index, text] of [
    [0, 'Ana'],
    [1, 'Núñez'],
  ] as const) {
    act(() => {
      const input = root.querySelectorAll('.registration input')[index] as HTMLInputElement;
      input.value = text;
      input.dispatchEvent(new Event('input', { bubbles: true }));
    });
  }
  act(() => button('09:00').click());
  act(() => button('Dar turno').click());
  expect(button('Guardando…').disabled).toBe(true);
  lastCall('registerPatient').resolve({ id: '40111222', dni: '40111222', firstName: 'Ana', lastName: 'Núñez', isPrivate: true });
  await flush();
  expect(lastCall('bookAppointment').args).toMatchObject({ patientDni: '40111222', startsAt: SLOT('09:00'), typeId: 'control', isOverbook: false });
  const loads = host.named('getAvailability').length;
  lastCall('bookAppointment').reject(Object.assign(new Error('El horario ya está ocupado'), { code: 'already-exists' }));
  await flush();
  expect(root.querySelector('.form-error')?.textContent).toBe('El horario ya está ocupado');
  expect(host.named('getAvailability')).toHaveLength(loads + 1);
  lastCall('getAvailability').resolve({ slots: [SLOT('09:15')] });
  await flush();
  expect(slotTexts()).toEqual(['09:15']);
  expect(chosen()).toBeNull();
  expect(root.querySelector('.band-text')?.textContent).toBe('Núñez, Ana · DNI 40111222 · Particular');

  act(() => button('09:15').click());
  act(() => button('Dar turno').click());
  await flush();
  expect(host.named('registerPatient')).toHaveLength(1);
  lastCall('bookAppointment').resolve({ appointmentId: 'new-id', publicToken: 't' });
  await flush();
  expect(created).toEqual([['new-id', '2026-03-02']]);
});

test('the quick registration starts at "Nombre" and sends "Particular" as no insurer, without the plan chosen before', async () => {
  open();
  host.deliver('orgs/local/insurers', [{ id: 'osde', name: 'OSDE', plans: ['210', '310'], active: true }]);
  lastCall('getAvailability').resolve({ slots: [SLOT('09:00')] });
  await flush();
  act(() => {
    const input = root.querySelector('.patient-search') as HTMLInputElement;
    input.value = '40111222';
    input.dispatchEvent(new Event('input', { bubbles: true }));
  });
  act(() => {
    root.querySelector('.search-row')!.dispatchEvent(new Event('submit', { bubbles: true, cancelable: true }));
  });
  lastCall('searchPatients').resolve({ mode: 'dni', patients: [], newPatientDni: '40111222' });
  await flush();
  const inputs = () => [...root.querySelectorAll('.registration input')] as HTMLInputElement[];
  expect(document.activeElement).toBe(inputs()[0]);
  const choose = (index: number, value: string) =>
    act(() => {
      const select = root.querySelectorAll('.registration select')[index] as HTMLSelectElement;
      select.value = value;
      select.dispatchEvent(new Event('change', { bubbles: true }));
    });
  choose(0, 'osde');
  const plans = () => [...root.querySelectorAll('.registration select')[1]!.querySelectorAll('option')].map((o) => o.textContent);
  expect(plans()).toEqual(['—', '210', '310']);
  choose(1, '310');
  expect(root.querySelectorAll('.registration select')).toHaveLength(2);
  choose(0, '');
  expect(root.querySelectorAll('.registration select')).toHaveLength(1);
  for (const [index, text] of [
    [0, 'Ana'],
    [1, 'Núñez'],
  ] as const) {
    act(() => {
      inputs()[index]!.value = text;
      inputs()[index]!.dispatchEvent(new Event('input', { bubbles: true }));
    });
  }
  act(() => button('09:00').click());
  act(() => button('Dar turno').click());
  expect(lastCall('registerPatient').args).toMatchObject({ dni: '40111222', firstName: 'Ana', lastName: 'Núñez', insurerId: null, plan: '' });
});

function searchFor(text: string) {
  act(() => {
    const input = root.querySelector('.patient-search') as HTMLInputElement;
    input.value = text;
    input.dispatchEvent(new Event('input', { bubbles: true }));
  });
  act(() => {
    root.querySelector('.search-row')!.dispatchEvent(new Event('submit', { bubbles: true, cancelable: true }));
  });
}

const ACOSTA = (dni: string) => ({ id: dni, dni, firstName: 'Paula', lastName: 'Acosta', isPrivate: true });

test('a name search cut short ends with how many more matched', async () => {
  open();
  searchFor('Acosta');
  lastCall('searchPatients').resolve({ mode: 'name', patients: [ACOSTA('1000001'), ACOSTA('1000002')], more: 4 });
  await flush();
  expect([...root.querySelectorAll('.matches li')].map((item) => item.textContent).at(-1)).toBe(
    'Hay 4 más: escribí también el nombre.',
  );
  searchFor('Acosta Paula');
  lastCall('searchPatients').resolve({ mode: 'name', patients: [ACOSTA('1000001')], more: 0 });
  await flush();
  expect(root.querySelector('.more-matches')).toBeNull();
});

test('a day without room offers the next one with room, and ‹ › step the date', async () => {
  open();
  lastCall('getAvailability').resolve({ slots: [] });
  await flush();
  expect(root.textContent).toContain('No hay horarios libres ese día.');
  act(() => button('Próximo día con lugar').click());
  expect(lastCall('nextAvailableDay').args).toEqual({ professionalId: 'gomez', date: '2026-03-02', typeId: 'control' });
  lastCall('nextAvailableDay').resolve({ date: '2026-03-09', slots: [SLOT('09:00')] });
  await flush();
  expect(lastCall('getAvailability').args.date).toBe('2026-03-09');
  act(() => (root.querySelector('[aria-label="Día anterior"]') as HTMLButtonElement).click());
  expect(lastCall('getAvailability').args.date).toBe('2026-03-08');
  act(() => (root.querySelector('[aria-label="Día siguiente"]') as HTMLButtonElement).click());
  act(() => (root.querySelector('[aria-label="Día siguiente"]') as HTMLButtonElement).click());
  expect(lastCall('getAvailability').args.date).toBe('2026-03-10');
});

test('the chosen patient’s coming appointments and insurer authorization are shown', async () => {
  open({ patientDni: '33666777' });
  host.deliver('orgs/local/insurers', [{ id: 'ioma', name: 'IOMA', active: true, requiresAuthorization: true }]);
  storedPatient('33666777', { dni: '33666777', firstName: 'Lucía', lastName: 'Sosa', insurerId: 'ioma', insurerName: 'IOMA' });
  await flush();
  expect(lastCall('patientAppointments').args).toEqual({ dni: '33666777' });
  lastCall('patientAppointments').resolve({
    patient: {},
    canEdit: true,
    ownOnly: false,
    appointments: [
      { id: 'a', localDate: '2999-12-14', startsAt: { __ts: Date.UTC(2999, 11, 14, 13, 15) }, professionalName: 'Ferreyra, Julián', status: 'RESERVADO' },
      { id: 'b', localDate: '2999-12-15', startsAt: null, professionalName: 'Ferreyra, Julián', status: 'CANCELADO_PACIENTE' },
      { id: 'c', localDate: '2001-01-01', startsAt: null, professionalName: 'Ferreyra, Julián', status: 'ATENDIDO' },
    ],
  });
  await flush();
  expect(root.querySelector('.upcoming')?.textContent).toMatch(/^Ya tiene turno: sábado 14\/12 10:15 con Ferreyra, Julián$/);
  expect(root.querySelector('.authorization')?.textContent).toBe('Requiere autorización previa');
});

test('moving books through moveAppointment with the patient fixed', async () => {
  act(() =>
    render(
      <NewAppointmentDialog
        session={session}
        professionals={[GOMEZ]}
        defaults={{ date: '2026-03-02', professionalId: 'gomez', patientDni: '33666777', moving: { appointmentId: 'old', typeId: 'primera' } }}
        onClose={() => undefined}
        onCreated={(id, date) => created.push([id, date])}
      />,
      root,
    ),
  );
  host.deliver('orgs/local/appointmentTypes', [
    { id: 'control', name: 'Control', durationMin: 15, active: true },
    { id: 'primera', name: 'Primera vez', durationMin: 30, active: true },
  ]);
  storedPatient('33666777', { dni: '33666777', firstName: 'Lucía', lastName: 'Sosa', isPrivate: true });
  lastCall('getAvailability').resolve({ slots: [SLOT('11:00')] });
  await flush();
  expect(root.querySelector('h2')?.textContent).toBe('Mover turno');
  expect(button('Cambiar')).toBeUndefined();
  expect(root.textContent).not.toContain('Sobreturno');
  act(() => button('11:00').click());
  act(() => button('Mover turno').click());
  await flush();
  expect(host.named('bookAppointment')).toHaveLength(0);
  expect(lastCall('moveAppointment').args).toEqual({
    appointmentId: 'old',
    startsAt: SLOT('11:00'),
    professionalId: 'gomez',
    typeId: 'primera',
    byPatient: true,
  });
  lastCall('moveAppointment').resolve({ appointmentId: 'new', publicToken: 't' });
  await flush();
  expect(created).toEqual([['new', '2026-03-02']]);
});

test('closing with something typed asks first', async () => {
  let closed = 0;
  act(() =>
    render(
      <NewAppointmentDialog
        session={session}
        professionals={[GOMEZ]}
        defaults={{ date: '2026-03-02', professionalId: 'gomez' }}
        onClose={() => closed++}
        onCreated={() => undefined}
      />,
      root,
    ),
  );
  const backdrop = () => root.querySelector('.modal-backdrop')!;
  searchFor('40111222');
  lastCall('searchPatients').resolve({ mode: 'dni', patients: [], newPatientDni: '40111222' });
  await flush();
  act(() => {
    const input = root.querySelectorAll('.registration input')[0] as HTMLInputElement;
    input.value = 'Ana';
    input.dispatchEvent(new Event('input', { bubbles: true }));
  });
  act(() => {
    backdrop().dispatchEvent(new MouseEvent('mousedown', { bubbles: true }));
  });
  await flush();
  expect(closed).toBe(0);
  expect(root.textContent).toContain('¿Cerrar sin guardar lo que escribiste?');
  act(() => button('Cerrar').click());
  await flush();
  expect(closed).toBe(1);
});

test.each([
  { case: 'a search the person typed', patientDni: undefined, search: 'Acosta', asks: true },
  { case: 'the DNI the caller filled in', patientDni: '33666777', search: null, asks: false },
  { case: 'a search typed over the filled-in DNI', patientDni: '33666777', search: 'Sosa', asks: true },
])('closing after $case asks first: $asks', async ({ patientDni, search, asks }) => {
  let closed = 0;
  act(() =>
    render(
      <NewAppointmentDialog
        session={session}
        professionals={[GOMEZ]}
        defaults={{ date: '2026-03-02', professionalId: 'gomez', patientDni }}
        onClose={() => closed++}
        onCreated={() => undefined}
      />,
      root,
    ),
  );
  await flush();
  if (patientDni) {
    storedPatient(patientDni, { dni: patientDni, firstName: 'Lucía', lastName: 'Sosa', isPrivate: true });
    await flush();
    if (search !== null) act(() => button('Cambiar').click());
  }
  if (search !== null) searchFor(search);
  await flush();
  act(() => button('Cancelar').click());
  await flush();
  expect(closed).toBe(asks ? 0 : 1);
  expect(root.textContent?.includes('¿Cerrar sin guardar lo que escribiste?')).toBe(asks);
});

test('a refused registration keeps the chosen start and every field, its words by the field', async () => {
  open();
  lastCall('getAvailability').resolve({ slots: [SLOT('09:00'), SLOT('09:15')] });
  await flush();
  searchFor('40111222');
  lastCall('searchPatients').resolve({ mode: 'dni', patients: [], newPatientDni: '40111222' });
  await flush();
  const inputs = () => [...root.querySelectorAll('.registration input')] as HTMLInputElement[];
  for (const [index, text] of [
    [0, 'Ana'],
    [1, 'Núñez'],
    [3, 'ana@correo'],
  ] as const) {
    act(() => {
      inputs()[index]!.value = text;
      inputs()[index]!.dispatchEvent(new Event('input', { bubbles: true }));
    });
  }
  act(() => button('09:15').click());
  act(() => button('Dar turno').click());
  lastCall('registerPatient').reject(Object.assign(new Error('El email no es válido'), { code: 'invalid-argument' }));
  await flush();
  lastCall('checkPatientForm').resolve({ messages: ['El email no es válido'], fields: ['email'] });
  await flush();
  expect(chosen()).toBe('09:15');
  expect(host.named('bookAppointment')).toHaveLength(0);
  expect(inputs().map((input) => input.value).slice(0, 4)).toEqual(['Ana', 'Núñez', '', 'ana@correo']);
  expect(inputs()[3]!.getAttribute('aria-invalid')).toBe('true');
  expect(root.querySelector('.registration .field-error')?.textContent).toBe('El email no es válido');
  expect(root.querySelector('.form-error')).toBeNull();

  // fixing the e-mail takes its words away; the same start books
  act(() => {
    inputs()[3]!.value = 'ana@correo.com';
    inputs()[3]!.dispatchEvent(new Event('input', { bubbles: true }));
  });
  expect(root.querySelector('.registration .field-error')).toBeNull();
  act(() => button('Dar turno').click());
  lastCall('registerPatient').resolve({ id: '40111222', dni: '40111222', firstName: 'Ana', lastName: 'Núñez', isPrivate: true });
  await flush();
  expect(lastCall('bookAppointment').args).toMatchObject({ startsAt: SLOT('09:15') });
});

test('the search’s own words stand under the search line', async () => {
  open();
  searchFor('20.804');
  lastCall('searchPatients').resolve({ mode: 'dni', patients: [], message: 'El DNI debe tener de 6 a 9 dígitos.' });
  await flush();
  expect(root.querySelector('.search-message')?.textContent).toBe('El DNI debe tener de 6 a 9 dígitos.');
  expect(root.querySelector('.form-error')).toBeNull();
  expect(root.querySelector('.registration')).toBeNull();
});
