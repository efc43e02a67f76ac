// Series of sessions on the real window: "Repetir" in "Nuevo turno" shows, before "Dar turnos",
// the times of the series that cannot be given (a block, a time already taken) and gives nothing
// until told to skip them; then the rest are given in one go, each with its place in the series;
// "Mover este y los siguientes" and "Cancelar este y los siguientes" act on the rest of it.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { patient, professional, seededPractice, selectCard, showDate, signInTo, waitForCard } from './agenda_steps.mjs';
import { clickButton, collectionAt, ok, screenshots } from './shell_steps.mjs';
import { DESK } from './cast.mjs';
import { addDays, nextDateOn } from './clock.mjs';

const GOMEZ = professional({
  id: 'gomez',
  firstName: 'Laura',
  lastName: 'Gómez',
  specialties: ['Kinesiología'],
  color: '#2563eb',
  rules: [{ weekdays: [1, 2, 3, 4, 5], start: '09:00', end: '13:00' }],
});
const CONTROL = {
  path: 'orgs/local/appointmentTypes/control',
  data: { name: 'Sesión', durationMin: 30, professionalId: 'gomez', onlineBookable: false, active: true },
};
const PAZ = patient({ dni: '30222333', firstName: 'Ana', lastName: 'Paz', phone: '+5491122223333' });
const GIL = patient({ dni: '30222444', firstName: 'Beto', lastName: 'Gil' });

let app;
let monday;
before(async () => {
  ({ app } = await seededPractice({ docs: [GOMEZ, CONTROL, PAZ, GIL], people: [DESK] }));
  await app.page.setViewport({ width: 1280, height: 820 });
  await signInTo(app, DESK);
  // A Monday whose series (Mondays and Wednesdays, two weeks) meets no holiday.
  for (let from = 7; !monday; from += 7) {
    const candidate = nextDateOn([1], from);
    const days = [0, 2, 7, 9].map((days) => addDays(candidate, days));
    let open = true;
    for (const date of days) {
      const free = await ok(app, 'getAvailability', { professionalId: 'gomez', date, typeId: 'control' });
      if (free.closedReason) open = false;
    }
    if (open) monday = candidate;
  }
  // The first Wednesday is blocked in the morning; the second Monday's 10:00 is Gil's.
  await ok(app, 'saveException', {
    professionalId: 'gomez',
    from: addDays(monday, 2),
    fromTime: '09:00',
    toTime: '11:00',
    kind: 'BLOQUEO',
    reason: 'Congreso',
  });
  await ok(app, 'bookAppointment', {
    professionalId: 'gomez',
    patientDni: GIL.data.dni,
    startsAt: `${addDays(monday, 7)}T10:00:00-03:00`,
    typeId: 'control',
  });
});
after(async () => {
  await app?.stop();
});

async function seriesAppointments() {
  const docs = await collectionAt(app, 'orgs/local/appointments');
  return docs
    .filter((doc) => doc.data.seriesId && doc.data.status === 'RESERVADO')
    .map((doc) => ({ id: doc.id, date: doc.data.localDate, place: `${doc.data.seriesIndex}/${doc.data.seriesCount}` }))
    .sort((a, b) => a.date.localeCompare(b.date));
}

async function clickIn(selector, label) {
  await app.page.evaluate(
    (scope, text) => [...document.querySelectorAll(`${scope} button`)].find((b) => b.textContent.trim() === text).click(),
    selector,
    label,
  );
}

test('"Repetir" shows what cannot be given before "Dar turnos", and gives the rest when told', async () => {
  await showDate(app, monday);
  await clickButton(app, '+ Nuevo turno');
  await app.page.waitForSelector('.modal .slots .slot', { timeout: 15_000 });
  await clickIn('.modal .slots', '10:00');
  await app.page.type('.modal input.patient-search', PAZ.data.dni);
  await app.page.keyboard.press('Enter');
  await app.page.waitForSelector('.modal .patient-band');
  await app.page.evaluate(() => document.querySelector('.modal .series-group legend input').click());
  // Mondays (the day's own, ticked already) and Wednesdays, four sessions.
  await app.page.evaluate(() => [...document.querySelectorAll('.modal .series-group .weekday-pick input')][2].click());
  await app.page.$eval('.modal .series-count input', (input) => {
    input.value = '4';
    input.dispatchEvent(new Event('input', { bubbles: true }));
  });
  // the answer for four sessions, not one asked for while the count was still being typed
  await app.page.waitForFunction(
    () => /de los 4 turnos no se pueden dar/.test(document.querySelector('.modal .series-conflicts')?.textContent ?? ''),
    { timeout: 15_000 },
  );
  const listed = await app.page.$$eval('.modal .series-conflicts li', (items) => items.map((item) => item.textContent));
  assert.equal(listed.length, 2);
  assert.match(listed[0], /^mié \d+\/\d+ 10:00 — Agenda bloqueada: Congreso$/);
  assert.match(listed[1], /^lun \d+\/\d+ 10:00 — El horario ya está ocupado$/);
  assert.match(await app.text('.modal .series-conflicts'), /2 de los 4 turnos no se pueden dar/);
  await screenshots(app, 'series-conflicts');

  await clickButton(app, 'Dar turnos');
  await app.page.waitForSelector('.modal .form-error');
  assert.match(await app.text('.modal .form-error'), /no se pueden dar: marcá «Dar los otros»/);
  assert.deepEqual(await seriesAppointments(), []);

  await app.page.evaluate(() =>
    [...document.querySelectorAll('.modal .series-conflicts label')].find((l) => l.textContent.startsWith('Dar los otros 2')).click(),
  );
  await clickButton(app, 'Dar turnos');
  await app.page.waitForFunction(() => !document.querySelector('.modal'), { timeout: 15_000 });
  const booked = await seriesAppointments();
  assert.deepEqual(
    booked.map(({ date, place }) => `${date} ${place}`),
    [`${monday} 1/2`, `${addDays(monday, 9)} 2/2`],
  );
  await waitForCard(app, booked[0].id);
  assert.match(await app.text(`.appt[data-id="${booked[0].id}"]`), /1\/2/);
  assert.match(await app.text('.turno-card .detail-rows'), /Serie\s+1 de 2/);
  await screenshots(app, 'series-detail');
});

test('"Mover este y los siguientes" moves the rest by the same shift, "Cancelar…" cancels it', async () => {
  const [first] = await seriesAppointments();
  await selectCard(app, first.id);
  await clickButton(app, 'Mover este y los siguientes');
  await app.page.waitForFunction(() => document.querySelector('.modal-head h2')?.textContent === 'Mover este y los siguientes');
  await app.page.waitForSelector('.modal .slots .slot', { timeout: 15_000 });
  await clickIn('.modal .slots', '11:30');
  await clickButton(app, 'Mover los turnos');
  await app.page.waitForFunction(() => !document.querySelector('.modal'), { timeout: 15_000 });
  const moved = await seriesAppointments();
  assert.deepEqual(
    moved.map(({ date, place }) => `${date} ${place}`),
    [`${monday} 1/2`, `${addDays(monday, 9)} 2/2`],
  );
  assert.ok(moved.every((each) => each.id !== first.id), 'both are new appointments');
  // The second one moved by the same hour and a half, on its own day.
  await showDate(app, addDays(monday, 9));
  await waitForCard(app, moved[1].id);
  assert.match(await app.text(`.appt[data-id="${moved[1].id}"]`), /^11:30/);

  await selectCard(app, moved[1].id);
  assert.match(await app.text('.turno-card .detail-rows'), /11:30–12:00[\s\S]*Serie\s+2 de 2/);
  await showDate(app, monday);
  await selectCard(app, moved[0].id);
  await clickButton(app, 'Cancelar este y los siguientes');
  assert.match(await app.text('.modal'), /y los siguientes de la serie \(2 en total\)/);
  await app.page.evaluate(() =>
    [...document.querySelectorAll('.modal .prompt-choices label')].find((l) => l.textContent === 'Lo cancela el consultorio').click(),
  );
  await app.page.evaluate(() =>
    [...document.querySelectorAll('.modal button')].find((b) => b.textContent === 'Cancelar los turnos').click(),
  );
  await app.page.waitForFunction(() => !document.querySelector('.modal'), { timeout: 15_000 });
  assert.deepEqual(await seriesAppointments(), []);
});
