// The front desk's day on the real window: the "Pacientes" screen narrowing a common surname by
// each word typed, an appointment moved to another day in one step, and a waiting room that
// stays today's while the grid shows another day.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import {
  appointment,
  appointmentDoc,
  patient,
  professional,
  seededPractice,
  selectCard,
  showDate,
  signInTo,
  signOut,
} from './agenda_steps.mjs';
import { clickButton, ok, screenshots } from './shell_steps.mjs';
import { DESK, OWNER } from './cast.mjs';
import { addDays, nextDateOn, practiceDate } from './clock.mjs';

const TODAY = practiceDate();
const EVERY_DAY = [0, 1, 2, 3, 4, 5, 6];

const GOMEZ = professional({
  id: 'gomez',
  firstName: 'Laura',
  lastName: 'Gómez',
  specialties: ['Kinesiología'],
  color: '#2563eb',
  rules: [{ weekdays: EVERY_DAY, start: '00:00', end: '24:00' }],
});
const TYPES = [
  { path: 'orgs/local/appointmentTypes/control', data: { name: 'Control', durationMin: 15, professionalId: 'gomez', onlineBookable: true, active: true } },
];
// Twelve Acostas, three of them named Paula.
const ACOSTAS = ['Paula', 'Paula Inés', 'Paula', 'Ana', 'Bruno', 'Carla', 'Diego', 'Elena', 'Fabián', 'Gabriela', 'Hugo', 'Julia'].map(
  (name, i) => patient({ dni: String(21000000 + i), firstName: name, lastName: 'Acosta' }),
);
const SOSA = patient({ dni: '33666777', firstName: 'Lucía', lastName: 'Sosa' });
const WAITING = patient({ dni: '27888999', firstName: 'Pedro', lastName: 'Ruiz' });

let app;
let day;
before(async () => {
  // a day at least a week ahead that is no holiday
  for (let from = 7; !day; from += 1) day = nextDateOn([1, 2, 3, 4, 5], from);
  const docs = [
    GOMEZ,
    ...TYPES,
    ...ACOSTAS,
    SOSA,
    WAITING,
    ...appointment({ id: 'mov', pro: GOMEZ, pat: SOSA, date: day, start: '10:00', typeName: 'Control' }),
    ...appointment({ id: 'wait', pro: GOMEZ, pat: WAITING, date: TODAY, start: '00:00', status: 'EN_SALA', arrivedAt: Date.now() - 20 * 60_000 }),
  ];
  ({ app } = await seededPractice({ docs, people: [DESK] }));
  await app.page.setViewport({ width: 1280, height: 820 });
  await signInTo(app, DESK);
});
after(async () => {
  await app?.stop();
});

async function searchPatients(text) {
  await app.page.click('[data-screen="pacientes"] .patient-search', { clickCount: 3 });
  await app.page.type('[data-screen="pacientes"] .patient-search', text);
  await app.page.keyboard.press('Enter');
}

async function listed() {
  return app.page.$$eval('[data-screen="pacientes"] .matches li', (items) => items.map((item) => item.textContent));
}

test('"Pacientes" narrows by every word typed; the card gives an appointment', async () => {
  await clickButton(app, 'Pacientes');
  await app.page.waitForSelector('[data-screen="pacientes"] .patient-search');
  await searchPatients('Acosta');
  await app.page.waitForFunction(() => document.querySelectorAll('[data-screen="pacientes"] .matches li').length === 9);
  assert.equal((await listed()).at(-1), 'Hay 4 más: escribí también el nombre.');

  await searchPatients('Acosta, Paula');
  await app.page.waitForFunction(() => document.querySelectorAll('[data-screen="pacientes"] .matches li').length === 3);
  for (const line of await listed()) assert.match(line, /^Acosta, Paula/);
  await screenshots(app, 'patients-narrowed');

  // the card's "Dar turno" opens the dialog with the patient chosen; closing it asks nothing
  await openCardAndGive();
  await clickButton(app, 'Cancelar');
  await app.page.waitForFunction(() => !document.querySelector('.modal'));

  // booked for tomorrow from here, the agenda shows the new appointment
  await openCardAndGive();
  await app.page.click('.modal button[aria-label="Día siguiente"]');
  await app.page.waitForSelector('.modal .slots .slot', { timeout: 15_000 });
  await app.page.click('.modal .slots .slot');
  await app.page.click('.modal-foot button.primary');
  await app.page.waitForFunction(() => !document.querySelector('.modal'), { timeout: 15_000 });
  await app.page.waitForFunction(() => /Acosta, Paula/.test(document.querySelector('.agenda .detail')?.innerText ?? ''), {
    timeout: 15_000,
  });
  assert.equal(await app.page.$eval('.agenda-toolbar input[type="date"]', (input) => input.value), addDays(TODAY, 1));

  // a search typed in the dialog is asked about before it closes
  await clickButton(app, '+ Nuevo turno');
  await app.page.waitForSelector('.modal .patient-search', { timeout: 15_000 });
  await app.page.type('.modal .patient-search', 'Acosta');
  await app.page.click('.modal-head button');
  await app.waitForText('¿Cerrar sin guardar lo que escribiste?');
  await clickButton(app, 'Cerrar');
  await app.page.waitForFunction(() => !document.querySelector('.modal'));
});

// Opens the first match's card and presses its "Dar turno".
async function openCardAndGive() {
  await app.page.click('[data-screen="pacientes"] .matches button');
  await app.page.waitForSelector('.modal .visits, .modal .patient-visits p', { timeout: 15_000 });
  assert.match(await app.text('.modal'), /Acosta/);
  await clickButton(app, 'Dar turno');
  await app.page.waitForSelector('.modal .patient-band', { timeout: 15_000 });
  assert.match(await app.text('.modal .patient-band'), /^Acosta, Paula/);
}

test('an appointment moved to another time in one step; the waiting room stays today’s', async () => {
  await showDate(app, day);
  await selectCard(app, 'mov');
  // another day: nobody arrives, but today's room still shows who waits
  assert.equal(await app.page.$$eval('.status-actions button', (bs) => bs.some((b) => b.textContent === 'Llegó')), false);
  assert.match(await app.text('[data-tour="sala"] h2'), /^Sala de espera \(1\)\s*hoy$/i);
  assert.match(await app.text('[data-tour="sala"]'), /Ruiz, Pedro/);

  await clickButton(app, 'Mover turno');
  await app.page.waitForSelector('.modal .slots .slot', { timeout: 15_000 });
  assert.equal(await app.text('.modal-head h2'), 'Mover turno');
  assert.match(await app.text('.modal .patient-band'), /Sosa, Lucía/);

  // at the smallest window the dialog's foot stays in view
  await app.page.setViewport({ width: 1024, height: 640 });
  const foot = await app.page.$eval('.modal-foot button.primary', (b) => {
    const box = b.getBoundingClientRect();
    return { bottom: box.bottom, height: window.innerHeight };
  });
  assert.ok(foot.bottom <= foot.height, `el pie queda fuera: ${JSON.stringify(foot)}`);
  await screenshots(app, 'move-dialog');

  await app.page.evaluate(() => [...document.querySelectorAll('.modal .slot')].find((b) => b.textContent === '11:30').click());
  await app.page.click('.modal-foot button.primary');
  await app.page.waitForFunction(() => !document.querySelector('.modal'), { timeout: 15_000 });

  const old = await appointmentDoc(app, 'mov');
  assert.equal(old.status, 'CANCELADO_PACIENTE');
  assert.match(old.cancelReason, /^Reprogramado al \S+ \d+\/\d+ 11:30$/);
  await app.page.waitForFunction(() => /11:30/.test(document.querySelector('.detail')?.innerText ?? ''));
  assert.match(await app.text('.detail'), /Sosa, Lucía/);
  const moved = await ok(app, 'store.query', {
    spec: { collection: 'orgs/local/appointments', filters: [{ field: 'patientDni', op: '==', value: '33666777' }], orders: [] },
  });
  assert.equal(moved.docs.filter((doc) => doc.data.status === 'RESERVADO').length, 1);
  await screenshots(app, 'moved-appointment');
});

test('the top bar gives the names room at 1280 wide, administration tabs and all', async () => {
  await signOut(app);
  await signInTo(app, OWNER);
  await app.page.setViewport({ width: 1280, height: 820 });
  await screenshots(app, 'topbar-admin');
  const cut = await app.page.$$eval('.topbar .practice-name, .topbar .person-line', (names) =>
    names.filter((name) => name.scrollWidth > name.clientWidth).map((name) => name.textContent),
  );
  assert.deepEqual(cut, []);
});
