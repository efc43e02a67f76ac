// "Ficha del paciente" on the real window: opened from the patient's name in the agenda's
// detail, it lists the patient's past, future and cancelled visits newest first with the next
// one marked; a phone corrected there reaches the future appointments and so the notices'
// WhatsApp link; a blank name is refused with its message; "Dar turno" and "Ver ficha" lead
// between the card and the new-appointment dialog; a professional outside a practice that works
// alone reads the card only, with its own visits.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import {
  appointment,
  appointmentDoc,
  fakeOpener,
  patient,
  professional,
  seededPractice,
  selectCard,
  showDate,
  signInTo,
  signOut,
  waitForCard,
} from './agenda_steps.mjs';
import { clickButton, documentAt, fill, screenshots } from './shell_steps.mjs';
import { DESK, DOCTOR } from './cast.mjs';
import { addDays, practiceDate } from './clock.mjs';


const GOMEZ = professional({
  id: 'gomez',
  firstName: 'Laura',
  lastName: 'Gómez',
  specialties: ['Kinesiología'],
  color: '#2563eb',
  rules: [{ start: '09:00', end: '13:00' }],
  insurers: { osde: { name: 'OSDE', copay: 2500 } },
});
const ALVAREZ = professional({
  id: 'alvarez',
  firstName: 'Martín',
  lastName: 'Álvarez',
  specialties: ['Clínica médica'],
  color: '#d97706',
  rules: [{ start: '09:00', end: '12:00' }],
});
const PEREZ = patient({
  dni: '30111222',
  firstName: 'María',
  lastName: 'Pérez',
  phone: '+5491122223333',
  insurer: { id: 'osde', name: 'OSDE', memberNumber: 'A-12' },
  noShowCount: 1,
});

const TODAY = practiceDate();
const TOMORROW = addDays(TODAY, 1);
const docs = [
  GOMEZ,
  ALVAREZ,
  PEREZ,
  ...appointment({ id: 'past1', pro: GOMEZ, pat: PEREZ, date: addDays(TODAY, -20), start: '09:00', status: 'ATENDIDO' }),
  ...appointment({ id: 'past2', pro: ALVAREZ, pat: PEREZ, date: addDays(TODAY, -10), start: '10:00', status: 'AUSENTE' }),
  ...appointment({ id: 'fut1', pro: GOMEZ, pat: PEREZ, date: TOMORROW, start: '10:00', reason: 'Control de rodilla' }),
  ...appointment({ id: 'canc', pro: GOMEZ, pat: PEREZ, date: TOMORROW, start: '11:00', status: 'CANCELADO_PACIENTE', cancelReason: 'Viaje' }),
  ...appointment({ id: 'fut2', pro: ALVAREZ, pat: PEREZ, date: addDays(TODAY, 8), start: '11:00', status: 'CONFIRMADO', typeName: 'Primera vez' }),
];

let app;
let opener;
before(async () => {
  opener = fakeOpener();
  ({ app } = await seededPractice({ docs, people: [DESK, DOCTOR], env: opener.env }));
  await app.page.setViewport({ width: 1280, height: 820 });
  await signInTo(app, DESK);
  await showDate(app, TOMORROW);
  await waitForCard(app, 'fut1');
});
after(async () => {
  await app?.stop();
  opener?.remove();
});

const CARD = '.patient-card';

async function openCardFromDetail(id) {
  await selectCard(app, id);
  await app.page.click('.turno-card button.detail-name');
  await app.page.waitForSelector(`${CARD} .visits, ${CARD} .patient-visits p`, { timeout: 15_000 });
}

// Presses the button `label` of the topmost modal (the card over the dialog has a "Dar turno"
// of its own).
async function clickInTopModal(label) {
  const modals = await app.page.$$('.modal');
  const target = await modals.at(-1).evaluateHandle(
    (modal, text) => [...modal.querySelectorAll('button')].find((b) => b.textContent.trim() === text),
    label,
  );
  await target.asElement().click();
}

// The card is the topmost modal: its ✕ is the last one.
async function closeCard() {
  const closers = await app.page.$$('.modal-head button[aria-label="Cerrar"]');
  await closers.at(-1).click();
  await app.page.waitForFunction((selector) => !document.querySelector(selector), { timeout: 15_000 }, CARD);
}

async function visits() {
  return app.page.$$eval(`${CARD} .visits tbody tr`, (rows) =>
    rows.map((row) => ({
      id: row.dataset.id,
      cells: [...row.querySelectorAll('td')].map((cell) => cell.innerText.replace(/\s+/g, ' ').trim()),
      next: row.classList.contains('next-visit'),
      cancelled: row.classList.contains('inactive'),
    })),
  );
}

test("the card lists the patient's visits newest first, the next one marked", async () => {
  await openCardFromDetail('fut1');
  const head = await app.text(`${CARD} .patient-head`);
  assert.match(head, /Pérez, María/);
  assert.match(head, /DNI 30111222 · OSDE/);
  assert.match(head, /1 ausencia/);

  const rows = await visits();
  assert.deepEqual(
    rows.map((row) => [row.id, row.next, row.cancelled]),
    [
      ['fut2', false, false],
      ['canc', false, true],
      ['fut1', true, false],
      ['past2', false, false],
      ['past1', false, false],
    ],
  );
  const byId = Object.fromEntries(rows.map((row) => [row.id, row.cells]));
  // date, then the time with the tag (drawn in capitals); professional and type; status
  assert.match(byId.fut1[0], /^\S{3} \d{2}\/\d{2}\/\d{4} 10:00 ?PRÓXIMO$/);
  assert.deepEqual(byId.fut1.slice(1), ['Gómez, Laura Consulta', 'Reservado']);
  assert.match(byId.canc[0], / 11:00$/);
  assert.deepEqual(byId.canc.slice(1), ['Gómez, Laura Consulta', 'Canceló el paciente Motivo: Viaje']);
  assert.deepEqual(byId.fut2.slice(1), ['Álvarez, Martín Primera vez', 'Confirmado']);
  assert.equal(byId.past2.at(-1), 'Ausente');
  assert.equal(byId.past1.at(-1), 'Atendido');

  // the data as stored, ready to correct
  const values = await app.page.$$eval(`${CARD} .patient-form input`, (inputs) =>
    inputs.map((input) => (input.type === 'checkbox' ? input.checked : input.value)),
  );
  assert.deepEqual(values, ['María', 'Pérez', '+5491122223333', '', 'A-12', true]);
  await screenshots(app, 'patient-card');
  await closeCard();
});

test('a phone corrected on the card reaches the WhatsApp notice of the future appointment', async () => {
  const before = { past2: await appointmentDoc(app, 'past2'), canc: await appointmentDoc(app, 'canc') };
  await openCardFromDetail('fut1');
  await fill(app, 'Celular (WhatsApp)', '11 5555-0000');
  await fill(app, 'Nombre', 'María José');
  await clickButton(app, 'Guardar cambios');
  await app.waitForText('Datos guardados.');
  await app.page.waitForFunction(
    (selector) => document.querySelector(`${selector} .patient-name`)?.textContent === 'Pérez, María José',
    { timeout: 15_000 },
    CARD,
  );
  await closeCard();

  // the agenda's detail follows the appointment's new copies
  await app.page.waitForFunction(
    () =>
      document.querySelector('.detail-identity')?.textContent === 'DNI 30111222 · +5491155550000' &&
      document.querySelector('.detail-name')?.textContent === 'Pérez, María José',
    { timeout: 15_000 },
  );
  const sent = opener.opened().length;
  await clickButton(app, '💬 Avisar por WhatsApp');
  const deadline = Date.now() + 15_000;
  while (opener.opened().length === sent && Date.now() < deadline) await new Promise((done) => setTimeout(done, 50));
  const url = new URL(opener.opened().at(-1));
  assert.equal(url.pathname, '/5491155550000');
  assert.match(url.searchParams.get('text'), /^Hola María:/);

  // past and cancelled appointments keep what they were booked with
  assert.deepEqual(await appointmentDoc(app, 'past2'), before.past2);
  assert.deepEqual(await appointmentDoc(app, 'canc'), before.canc);
  assert.equal((await appointmentDoc(app, 'fut2')).patientPhone, '+5491155550000');
  const stored = (await documentAt(app, 'orgs/local/patients/30111222')).data;
  assert.equal(stored.phoneE164, '+5491155550000');
  assert.equal(stored.noShowCount, 1);
});

test('a blank surname is refused with its message and nothing is written', async () => {
  const before = await documentAt(app, 'orgs/local/patients/30111222');
  await selectCard(app, 'fut1');
  await app.screenshot('agenda-detail-name-1280x820');
  await openCardFromDetail('fut1');
  await fill(app, 'Apellido', ' ');
  await clickButton(app, 'Guardar cambios');
  // said under the field it is about
  await app.page.waitForSelector(`${CARD} .field-error`, { timeout: 15_000 });
  assert.equal(await app.text(`${CARD} .field-error`), 'Completá nombre y apellido del paciente.');
  assert.equal(await app.page.$eval(`${CARD} .field-error`, (line) => line.closest('label').querySelector('.field-label').textContent), 'Apellido');
  assert.deepEqual(await documentAt(app, 'orgs/local/patients/30111222'), before);
  // with something typed, Escape keeps the card and its typing, and ✕ asks first
  await app.page.keyboard.press('Escape');
  assert.ok(await app.page.$(CARD));
  const closers = await app.page.$$('.modal-head button[aria-label="Cerrar"]');
  await closers.at(-1).click();
  await app.waitForText('¿Cerrar sin guardar lo que escribiste?');
  await app.page.evaluate(() => [...document.querySelectorAll('.modal button')].find((b) => b.textContent === 'Cerrar').click());
  await app.page.waitForFunction((selector) => !document.querySelector(selector), { timeout: 15_000 }, CARD);
});

test('"Dar turno" opens the dialog with the patient chosen, and "Ver ficha" comes back to the card', async () => {
  await openCardFromDetail('fut1');
  await clickInTopModal('Dar turno');
  await app.page.waitForSelector('.modal .patient-band', { timeout: 15_000 });
  assert.equal(await app.page.$(CARD), null);
  assert.match(await app.text('.patient-band'), /Pérez, María José · DNI 30111222 · OSDE/);

  await app.screenshot('booking-chosen-patient-1280x820');
  await clickButton(app, 'Ver ficha');
  await app.page.waitForSelector(`${CARD} .visits`, { timeout: 15_000 });
  assert.equal(await app.page.$$eval('.modal', (modals) => modals.length), 2);
  await screenshots(app, 'booking-patient-card');
  await clickInTopModal('Dar turno');
  await app.page.waitForFunction((selector) => !document.querySelector(selector), { timeout: 15_000 }, CARD);
  assert.match(await app.text('.patient-band'), /Pérez, María José/);
  assert.equal(await app.page.$('.modal .form-error'), null, 'the dialog was not asked to book');
  await clickButton(app, 'Cancelar');
  await app.page.waitForFunction(() => !document.querySelector('.modal'), { timeout: 15_000 });
});

test('a professional outside a practice that works alone reads the card, with its own visits only', async () => {
  await signOut(app);
  await signInTo(app, DOCTOR);
  await showDate(app, TOMORROW);
  await waitForCard(app, 'fut1');
  await openCardFromDetail('fut1');
  assert.equal(await app.page.$(`${CARD} input`), null, 'no field to edit');
  assert.match(await app.text(`${CARD} .patient-facts`), /Celular\s+\+5491155550000/);
  assert.deepEqual(
    (await visits()).map((row) => row.id),
    ['canc', 'fut1', 'past1'],
  );
  assert.match(await app.text(CARD), /Solo se muestran tus turnos con este paciente\./);
  await screenshots(app, 'patient-card-professional');
  await closeCard();
});
