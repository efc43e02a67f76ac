// Fewer empty chairs on the real window: a patient put on the waiting list from its screen, a
// cancellation whose detail offers the freed time to the two entries it fits (oldest first), the
// WhatsApp offer opened with the time written, and the replies recorded from the round of
// notices ("Confirmó", "Canceló" with its time offered there too, "Sin confirmar" past the
// practice's point).
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import {
  appointment,
  appointmentDoc,
  fakeOpener,
  patient,
  practiceField,
  professional,
  seededPractice,
  selectCard,
  showDate,
  signInTo,
  waitForCard,
} from './agenda_steps.mjs';
import { clickButton, collectionAt, documentAt, screenshots } from './shell_steps.mjs';
import { DESK } from './cast.mjs';
import { addDays, practiceDate, weekdayOf } from './clock.mjs';

const GOMEZ = professional({
  id: 'gomez',
  firstName: 'Laura',
  lastName: 'Gómez',
  color: '#2563eb',
  rules: [{ start: '08:00', end: '20:00' }],
});
// Two days ahead, so a reminder is not yet due and the round lists it as a confirmation.
const DAY = addDays(practiceDate(), 2);
const ISO_WEEKDAY = weekdayOf(DAY) === 0 ? 7 : weekdayOf(DAY);
const PEREZ = patient({ dni: '30111222', firstName: 'Juan', lastName: 'Pérez', phone: '+5491123456789' });
const SOSA = patient({ dni: '30111333', firstName: 'Ana', lastName: 'Sosa', phone: '+5491155556666' });
const VERA = patient({ dni: '30111444', firstName: 'Luis', lastName: 'Vera', phone: '+5491177778888' });
const DIAZ = patient({ dni: '30111555', firstName: 'Rosa', lastName: 'Díaz', phone: '+5491133334444' });
const ts = (millis) => ({ __ts: millis });
// Vera has waited for any professional since last week.
const VERA_WAITING = {
  path: 'orgs/local/waitlist/w-vera',
  data: {
    patientDni: VERA.data.dni,
    patientName: 'Vera, Luis',
    professionalId: null,
    professionalName: null,
    typeId: null,
    typeName: null,
    durationMin: null,
    fromDate: null,
    toDate: null,
    weekdays: [],
    fromTime: null,
    toTime: null,
    note: 'Puede venir con una hora de aviso',
    createdBy: 'seed',
    createdAt: ts(Date.now() - 7 * 24 * 3_600_000),
  },
};

let app;
let opener;
before(async () => {
  opener = fakeOpener();
  ({ app } = await seededPractice({
    docs: [
      GOMEZ,
      PEREZ,
      SOSA,
      VERA,
      DIAZ,
      VERA_WAITING,
      ...appointment({ id: 'perez', pro: GOMEZ, pat: PEREZ, date: DAY, start: '10:00', minutes: 30 }),
      ...appointment({ id: 'diaz', pro: GOMEZ, pat: DIAZ, date: DAY, start: '11:00' }),
      ...appointment({ id: 'sosa', pro: GOMEZ, pat: SOSA, date: DAY, start: '12:00' }),
    ],
    people: [DESK],
    env: opener.env,
    // Confirmation asked up to three days before: both of the day's appointments are late.
    extraSql: practiceField('settings.confirmationHoursBefore', 72),
  }));
  await app.page.setViewport({ width: 1280, height: 820 });
  await signInTo(app, DESK);
});
after(async () => {
  await app?.stop();
  opener?.remove();
});

async function freedEntries() {
  return app.page.$$eval('.turno-card .freed-entry', (entries) =>
    entries.map((entry) => ({ id: entry.dataset.id, name: entry.querySelector('strong').textContent })),
  );
}

test('a patient is put on the waiting list from its screen', async () => {
  await clickButton(app, 'Lista de espera');
  await app.waitForText('Vera, Luis');
  await clickButton(app, '+ Agregar a la lista');
  await app.page.type('.modal input.patient-search', SOSA.data.dni);
  await app.page.keyboard.press('Enter');
  await app.page.waitForSelector('.modal .patient-band');
  await app.page.select('.modal .waitlist-form select', 'gomez');
  await app.page.evaluate((day) => {
    const box = [...document.querySelectorAll('.modal .weekday-pick input')][day - 1];
    box.click();
  }, ISO_WEEKDAY);
  await app.page.$eval('.modal input[type=time]', (input) => {
    input.value = '09:00';
    input.dispatchEvent(new Event('input', { bubbles: true }));
  });
  await screenshots(app, 'waitlist-add');
  await clickButton(app, 'Agregar a la lista');
  await app.page.waitForFunction(() => !document.querySelector('.modal'));
  await app.page.waitForFunction(() => document.querySelectorAll('.waitlist-row').length === 2);
  const rows = await app.page.$$eval('.waitlist-row', (items) => items.map((row) => row.innerText));
  // Oldest first: Vera, who waits since last week, then Sosa.
  assert.match(rows[0], /Vera, Luis[\s\S]*Cualquier profesional[\s\S]*Cualquier día y horario/);
  assert.match(rows[1], /Sosa, Ana[\s\S]*Gómez, Laura[\s\S]*desde las 09:00/);
  await screenshots(app, 'waitlist-screen');
});

test('a cancellation offers its time to the waiting list, oldest first, by WhatsApp', async () => {
  await clickButton(app, 'Agenda');
  await showDate(app, DAY);
  await waitForCard(app, 'perez');
  // Past the practice's point and unanswered: marked on the card and in the detail.
  assert.ok(await app.page.$eval('.appt[data-id="perez"]', (card) => card.classList.contains('unconfirmed')));
  await selectCard(app, 'perez');
  assert.match(await app.text('.turno-card .detail-rows'), /Respuesta\s+Sin confirmar/);

  await clickButton(app, 'Cancelar turno');
  await app.page.evaluate(() =>
    [...document.querySelectorAll('.modal .prompt-choices label')].find((l) => l.textContent === 'Avisó el paciente').click(),
  );
  await app.page.evaluate(() =>
    [...document.querySelectorAll('.modal button')].find((b) => b.textContent === 'Cancelar turno').click(),
  );
  await app.page.waitForSelector('.turno-card .freed-count', { timeout: 15_000 });
  assert.equal(await app.text('.turno-card .freed-count'), '2 en lista de espera para este horario');
  assert.deepEqual(
    (await freedEntries()).map((entry) => entry.name),
    ['Vera, Luis', 'Sosa, Ana'],
  );
  assert.match(await app.text('.turno-card .detail-rows'), /Respuesta\s+Canceló/);
  await screenshots(app, 'waitlist-freed-time');

  await app.page.evaluate(() =>
    [...document.querySelectorAll('.freed-entry[data-id="w-vera"] button')]
      .find((b) => b.textContent.includes('Ofrecer por WhatsApp'))
      .click(),
  );
  await app.page.waitForSelector('.freed-entry[data-id="w-vera"] .offered-tag', { timeout: 15_000 });
  const [link] = opener.opened();
  assert.match(link, /^https:\/\/wa\.me\/5491177778888\?text=/);
  const text = decodeURIComponent(link.split('text=')[1]);
  assert.match(text, /^Hola Luis:\n\nSe liberó un turno con Laura Gómez:\n\n📅 .* a las 10:00 hs\n/);
  // The offer is kept on the entry; nothing else changed.
  assert.equal((await appointmentDoc(app, 'perez')).status, 'CANCELADO_PACIENTE');
});

test('the round records the replies and offers a time the patient gave back', async () => {
  await clickButton(app, '📨 Avisos');
  await app.page.waitForSelector('.round-list', { timeout: 15_000 });
  await app.page.$eval('.notice-round .date-nav input', (input, value) => {
    input.value = value;
    input.dispatchEvent(new Event('change', { bubbles: true }));
  }, DAY);
  await app.page.waitForSelector('.round-row[data-id="diaz"]');
  assert.match(await app.text('.round-counts'), /2 turnos · 0 avisados · 2 sin confirmar/);
  // The cancelled one is listed as the patient's answer and owes nothing.
  assert.match(await app.text('.round-row[data-id="perez"]'), /Canceló/);

  await app.page.evaluate(() =>
    [...document.querySelectorAll('.round-row[data-id="diaz"] .reply-actions button')]
      .find((b) => b.textContent === 'Confirmó')
      .click(),
  );
  await app.page.waitForFunction(() => document.querySelector('.round-row[data-id="diaz"] .reply-yes'));
  assert.equal((await appointmentDoc(app, 'diaz')).status, 'CONFIRMADO');

  // "Sin confirmar" lists who has not answered.
  await app.page.evaluate(() =>
    [...document.querySelectorAll('.notice-round .round-tools label')].find((l) => l.textContent === 'Sin confirmar').click(),
  );
  await app.page.waitForFunction(() => document.querySelectorAll('.round-row').length === 1);
  assert.deepEqual(await app.page.$$eval('.round-row', (rows) => rows.map((row) => row.dataset.id)), ['sosa']);

  // Sosa says she cannot come: her time is offered from the row, to whom it suits.
  await app.page.evaluate(() =>
    [...document.querySelectorAll('.round-row[data-id="sosa"] .reply-actions button')]
      .find((b) => b.textContent === 'Canceló')
      .click(),
  );
  await app.page.waitForSelector('.modal .prompt-text, .modal input');
  await app.page.evaluate(() =>
    [...document.querySelectorAll('.modal button')].filter((b) => b.textContent === 'Canceló').pop().click(),
  );
  await app.page.waitForFunction(() => !document.querySelector('.round-row[data-id="sosa"]'));
  await app.page.evaluate(() =>
    [...document.querySelectorAll('.notice-round .round-tools label')].find((l) => l.textContent === 'Sin confirmar').click(),
  );
  await app.page.waitForSelector('.round-row[data-id="sosa"] .freed-count', { timeout: 15_000 });
  assert.equal((await appointmentDoc(app, 'sosa')).status, 'CANCELADO_PACIENTE');
  // Sosa waits for Gómez's mornings too, but is not offered the time she just gave back.
  assert.equal(await app.text('.round-row[data-id="sosa"] .freed-count'), '1 en lista de espera para este horario');
  assert.deepEqual(
    await app.page.$$eval('.round-row[data-id="sosa"] .freed-entry strong', (names) => names.map((n) => n.textContent)),
    ['Vera, Luis'],
  );
  await screenshots(app, 'waitlist-round');

  // "Dar el turno": Vera gets Sosa's time and leaves the list, in one step.
  await app.page.evaluate(() =>
    [...document.querySelectorAll('.round-row[data-id="sosa"] .freed-entry[data-id="w-vera"] button')]
      .find((b) => b.textContent === 'Dar el turno')
      .click(),
  );
  await app.page.waitForFunction(() => !document.querySelector('.round-row[data-id="sosa"] .freed-entry'), {
    timeout: 15_000,
  });
  const given = (await collectionAt(app, 'orgs/local/appointments')).find(
    (doc) => doc.data.patientDni === VERA.data.dni && doc.data.status === 'RESERVADO',
  );
  assert.ok(given, 'Vera tiene su turno');
  assert.equal(given.data.localDate, DAY);
  assert.equal((await documentAt(app, 'orgs/local/waitlist/w-vera')).exists, false);
});
