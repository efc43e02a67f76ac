// The holiday calendar on the real window: a holiday the law moves shows its name in the
// new-appointment dialog; "Feriados" adds a day of the practice's own, which then refuses
// booking and says how many appointments were already given; "Se atiende" opens a national
// holiday for booking again.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { choiceField, choose, clickInRow, openAdmin, rowOf } from './admin_steps.mjs';
import { patient, professional, seededPractice, showDate, signInTo } from './agenda_steps.mjs';
import { clickButton, fill, screenshots } from './shell_steps.mjs';
import { DESK, OWNER } from './cast.mjs';
import { addDays, dayTitle, nextDateOn, practiceDate, weekdayOf, zonedMillis } from './clock.mjs';

const GOMEZ = professional({
  id: 'gomez',
  firstName: 'Laura',
  lastName: 'Gómez',
  specialties: ['Kinesiología'],
  color: '#2563eb',
  rules: [{ weekdays: [1, 2, 3, 4, 5], start: '09:00', end: '13:00' }],
});
// A second person, so the sign-in screen asks who is there.
const SOSA = patient({ dni: '33666777', firstName: 'Lucía', lastName: 'Sosa' });

// The holidays the law moves: on a Tuesday or Wednesday to the Monday before, on a Thursday or
// Friday to the Monday after. Written here from the law, apart from the program's own rule.
const MOVABLE = [
  ['06-17', 'Paso a la Inmortalidad del General Güemes'],
  ['08-17', 'Paso a la Inmortalidad del General San Martín'],
  ['10-12', 'Día del Respeto a la Diversidad Cultural'],
  ['11-20', 'Día de la Soberanía Nacional'],
];
const MOVE_BY_WEEKDAY = [0, 0, -1, -2, 4, 3, 0];

// The moved holidays of this year and the next two, still a week or more ahead, soonest first: the
// program keeps this year's calendar and the next two, whatever year the tests run in.
function movedHolidaysAhead() {
  const soonest = addDays(practiceDate(), 7);
  const thisYear = Number(practiceDate().slice(0, 4));
  const moved = [];
  for (const year of [thisYear, thisYear + 1, thisYear + 2]) {
    for (const [monthDay, name] of MOVABLE) {
      const law = `${year}-${monthDay}`;
      const kept = addDays(law, MOVE_BY_WEEKDAY[weekdayOf(law)]);
      if (kept !== law && kept >= soonest) moved.push({ date: kept, name, year: String(year) });
    }
  }
  return moved;
}
// One to see in the dialog, another to open for booking.
const [MOVED_HOLIDAY, WORKED_HOLIDAY] = movedHolidaysAhead();

let app;
before(async () => {
  ({ app } = await seededPractice({ docs: [GOMEZ, SOSA], people: [DESK] }));
  await app.page.setViewport({ width: 1280, height: 820 });
  await signInTo(app, OWNER);
});
after(async () => {
  await app?.stop();
});

async function bookAt(date, hhmm) {
  return app.call('bookAppointment', {
    professionalId: 'gomez',
    patientDni: SOSA.data.dni,
    durationMin: 15,
    startsAt: new Date(zonedMillis(date, hhmm)).toISOString(),
  });
}

async function openNewOn(date) {
  await clickButton(app, 'Agenda');
  await app.page.waitForSelector('.date-nav input[type=date]', { timeout: 15_000 });
  await showDate(app, date);
  await clickButton(app, '+ Nuevo turno');
  await app.page.waitForSelector('.modal .patient-search', { timeout: 15_000 });
}

async function closeDialog() {
  await app.page.click('.modal-head button');
  await app.page.waitForFunction(() => !document.querySelector('.modal'));
}

test('the new-appointment dialog on the Monday a holiday is moved to names the holiday', async () => {
  await openNewOn(MOVED_HOLIDAY.date);
  await app.page.waitForFunction(
    (text) => document.querySelector('.modal .slots-note')?.textContent === text,
    { timeout: 15_000 },
    `Feriado: ${MOVED_HOLIDAY.name}`,
  );
  await screenshots(app, 'holidays-dialog');
  await closeDialog();
});

test('an added day refuses booking and says how many appointments were given on it', async () => {
  // a working day of Gómez that is no holiday
  let day;
  for (let from = 7; !day; from += 1) {
    const candidate = nextDateOn([1, 2, 3, 4, 5], from);
    const free = await app.call('getAvailability', { professionalId: 'gomez', date: candidate, durationMin: 15 });
    if (!free.ok.closedReason) day = candidate;
  }
  for (const hhmm of ['09:00', '10:00']) assert.ok('ok' in (await bookAt(day, hhmm)));

  await openAdmin(app, 'Feriados', 'Los feriados nacionales se cargan solos.');
  await rowOf(app, dayTitle(`${practiceDate().slice(0, 4)}-01-01`));
  await clickButton(app, '+ Agregar día');
  await app.page.$eval(
    '.admin-body input[type=date]',
    (input, value) => {
      input.value = value;
      input.dispatchEvent(new Event('input', { bubbles: true }));
    },
    day,
  );
  await fill(app, 'Nombre', 'Cierre por mudanza');
  await clickButton(app, 'Guardar');
  const row = await app.page.waitForFunction(
    (date) => document.querySelector(`.admin-body tr[data-date="${date}"]`),
    { timeout: 15_000 },
    day,
  );
  const text = await row.asElement().evaluate((element) => element.innerText);
  assert.match(text, /— Cierre por mudanza/);
  assert.match(text, /Hay 2 turnos dados ese día/);
  assert.match(text, /Quitar/);
  await row.asElement().evaluate((element) => element.scrollIntoView({ block: 'center' }));
  await screenshots(app, 'holidays-screen');

  const refused = await bookAt(day, '11:00');
  assert.equal(refused.error?.message, 'Es feriado: Cierre por mudanza');
  await openNewOn(day);
  await app.page.waitForFunction(
    () => document.querySelector('.modal .slots-note')?.textContent === 'Feriado: Cierre por mudanza',
    { timeout: 15_000 },
  );
  await closeDialog();
});

test('"Se atiende" opens a national holiday for booking again', async () => {
  const { date, name, year } = WORKED_HOLIDAY;
  const closed = await app.call('getAvailability', { professionalId: 'gomez', date, durationMin: 15 });
  assert.equal(closed.ok.closedReason, `Feriado: ${name}`);

  await openAdmin(app, 'Feriados', 'Los feriados nacionales se cargan solos.');
  await choose(await choiceField(app, 'Año'), year);
  const row = `${dayTitle(date)} — ${name}`;
  await rowOf(app, row);
  await clickInRow(app, row, 'Se atiende');
  await app.page.waitForFunction(
    (day) => document.querySelector(`.admin-body tr[data-date="${day}"]`)?.innerText.includes('No se atiende'),
    { timeout: 15_000 },
    date,
  );

  await openNewOn(date);
  await app.page.waitForSelector('.modal .slots .slot', { timeout: 15_000 });
  await closeDialog();
  assert.ok('ok' in (await bookAt(date, '09:00')));
});
