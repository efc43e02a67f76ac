// A professional's absence on the real window: entered over two days from "Ausencias", it lists
// the three appointments it touches; "Avisar a los 3" opens the round of exactly those, each with
// its cancellation; the agenda draws the block and offers no time in it; "Mover" takes one
// appointment to the agenda with its move open. A range of closed days for the whole practice
// lists its appointments the same way.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import {
  appointment,
  fakeOpener,
  patient,
  professional,
  seededPractice,
  showDate,
  signInTo,
  signOut,
  waitForCard,
} from './agenda_steps.mjs';
import { clickButton, ok, screenshots } from './shell_steps.mjs';
import { DESK, OWNER } from './cast.mjs';
import { addDays, nextDateOn, weekdayOf } from './clock.mjs';

const GOMEZ = professional({
  id: 'gomez',
  firstName: 'Laura',
  lastName: 'Gómez',
  color: '#2563eb',
  rules: [{ weekdays: [1, 2, 3, 4, 5], start: '09:00', end: '13:00' }],
});
const RUIZ = professional({
  id: 'ruiz',
  firstName: 'Pablo',
  lastName: 'Ruiz',
  color: '#16a34a',
  rules: [{ weekdays: [1, 2, 3, 4, 5], start: '09:00', end: '13:00' }],
});
// A Monday at least a week ahead, and the Tuesday after it.
const MONDAY = nextDateOn([1]);
const TUESDAY = addDays(MONDAY, 1);
assert.equal(weekdayOf(TUESDAY), 2);
const people = ['Ana Paz', 'Beto Gil', 'Carla Sol', 'Dario Luz'].map((name, index) => {
  const [firstName, lastName] = name.split(' ');
  return patient({ dni: String(31_000_000 + index), firstName, lastName, phone: `+54911${30_000_000 + index}` });
});

let app;
let opener;
before(async () => {
  opener = fakeOpener();
  ({ app } = await seededPractice({
    docs: [
      GOMEZ,
      RUIZ,
      ...people,
      ...appointment({ id: 'lun9', pro: GOMEZ, pat: people[0], date: MONDAY, start: '09:00' }),
      ...appointment({ id: 'lun11', pro: GOMEZ, pat: people[1], date: MONDAY, start: '11:00' }),
      ...appointment({ id: 'mar10', pro: GOMEZ, pat: people[2], date: TUESDAY, start: '10:00' }),
      // Another professional's, untouched by Gómez's absence.
      ...appointment({ id: 'ruiz9', pro: RUIZ, pat: people[3], date: MONDAY, start: '09:00' }),
    ],
    people: [DESK],
    env: opener.env,
  }));
  await app.page.setViewport({ width: 1280, height: 820 });
  await signInTo(app, DESK);
});
after(async () => {
  await app?.stop();
  opener?.remove();
});

// A whole date put in a date field at once, as the browser reports one typed to its end.
async function setDate(input, iso) {
  await input.evaluate((field, value) => {
    field.value = value;
    field.dispatchEvent(new Event('input', { bubbles: true }));
  }, iso);
}

async function touchedRows() {
  return app.page.$$eval('.modal .touched-row', (rows) => rows.map((row) => row.dataset.id));
}

test('an absence over two days lists the appointments it touches', async () => {
  await clickButton(app, 'Ausencias');
  await app.waitForText('No hay ausencias ni horarios extra cargados de hoy en adelante.');
  await clickButton(app, '+ Ausencia o bloqueo');
  await app.page.select('.modal .exception-form select', 'gomez');
  const [from, to] = await app.page.$$('.modal .exception-form input[type=date]');
  await setDate(from, MONDAY);
  await setDate(to, TUESDAY);
  await app.page.type('.modal .exception-form input[placeholder^="Vacaciones"]', 'Congreso');
  await screenshots(app, 'absence-editor');
  await clickButton(app, 'Guardar');
  await app.page.waitForSelector('.modal .touched-list', { timeout: 15_000 });
  assert.deepEqual(await touchedRows(), ['lun9', 'lun11', 'mar10']);
  assert.match(await app.text('.modal .touched-count'), /3 turnos dados/);
  await screenshots(app, 'absence-touched');

  await clickButton(app, 'Avisar a los 3');
  await app.page.waitForSelector('.round-list', { timeout: 15_000 });
  const rows = await app.page.$$eval('.round-row', (items) =>
    items.map((row) => ({ id: row.dataset.id, kind: row.dataset.notice, note: row.querySelector('.round-note')?.textContent })),
  );
  assert.deepEqual(
    rows.map((row) => row.id),
    ['lun9', 'lun11', 'mar10'],
  );
  for (const row of rows) {
    assert.equal(row.kind, 'CANCELACION');
    assert.equal(row.note, 'Agenda bloqueada: Congreso — avisar cancelación');
  }
  await screenshots(app, 'absence-round');
  // The first notice, sent with the keyboard as in the afternoon round.
  await app.page.focus('.round-list');
  await app.page.keyboard.press('ArrowDown');
  await app.page.keyboard.press('Enter');
  await app.page.waitForFunction(() => document.querySelector('.round-row[data-id="lun9"] .notice-marks li'));
  assert.match(decodeURIComponent(opener.opened()[0]), /fue cancelado\./);
  // The round's ✕, over the editor's.
  await app.page.evaluate(() => [...document.querySelectorAll('.modal-head button')].pop().click());
  await app.page.waitForFunction(() => document.querySelectorAll('.modal').length === 1);
  await clickButton(app, 'Listo');
  await app.page.waitForSelector('.absence-row');
  assert.match(await app.text('.absence-row'), /Gómez, Laura · del \d+ (de \w+ )?al \d+ de \w+, todo el día · Congreso/);
  assert.match(await app.text('.absence-row'), /3 turnos dados/);
  await screenshots(app, 'absences-screen');
});

test('the agenda draws the block, offers no time in it, and "Mover" opens the move', async () => {
  const free = await ok(app, 'getAvailability', { professionalId: 'gomez', date: MONDAY, durationMin: 15 });
  assert.deepEqual(free.slots, []);
  const other = await ok(app, 'getAvailability', { professionalId: 'ruiz', date: MONDAY, durationMin: 15 });
  assert.ok(other.slots.length > 0);

  await clickButton(app, '3 turnos dados');
  await app.page.waitForSelector('.absence-row .touched-row');
  await app.page.evaluate(() =>
    [...document.querySelectorAll('.absence-row .touched-row[data-id="lun11"] button')].find((b) => b.textContent === 'Mover').click(),
  );
  await app.page.waitForSelector('.agenda .agenda-toolbar', { timeout: 15_000 });
  await waitForCard(app, 'lun11');
  await app.page.waitForFunction(() => document.querySelector('.modal-head h2')?.textContent === 'Mover turno', { timeout: 15_000 });
  assert.equal(await app.page.$eval('.modal .date-step input', (input) => input.value), MONDAY);
  await app.page.click('.modal-head button');
  await app.page.waitForFunction(() => !document.querySelector('.modal'));
  // Gómez's column is striped with the reason; Ruiz's is open.
  assert.equal(
    await app.page.$eval('.prof-col[data-professional="gomez"] .blocked-block', (block) => block.textContent),
    'Congreso',
  );
  assert.equal(await app.page.$$eval('.prof-col[data-professional="ruiz"] .blocked-block', (blocks) => blocks.length), 0);
  await screenshots(app, 'absence-agenda');
});

test('closing the practice over a range of days lists every appointment on them', async () => {
  await signOut(app);
  await signInTo(app, OWNER);
  await clickButton(app, 'Administración');
  await clickButton(app, 'Feriados');
  await clickButton(app, '+ Agregar día');
  const [from, to] = await app.page.$$('.holidays-screen form input[type=date]');
  await setDate(from, MONDAY);
  await setDate(to, addDays(MONDAY, 4));
  await app.page.type('.holidays-screen form input[placeholder^="Ej:"]', 'Mudanza');
  await clickButton(app, 'Guardar');
  await app.page.waitForSelector('.closed-touched .touched-row', { timeout: 15_000 });
  assert.deepEqual(
    await app.page.$$eval('.closed-touched .touched-row', (rows) => rows.map((row) => row.dataset.id)),
    ['lun9', 'ruiz9', 'lun11', 'mar10'],
  );
  assert.match(await app.text('.closed-touched'), /Avisar a los 4/);
  await screenshots(app, 'closed-range');
  // The five days are listed in the calendar under the one name.
  const listed = await app.page.$$eval('.holiday-row', (rows) =>
    rows.filter((row) => row.textContent.includes('Mudanza')).map((row) => row.dataset.date),
  );
  assert.equal(listed.length, 5);
});
