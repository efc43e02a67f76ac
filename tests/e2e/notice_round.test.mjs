// The afternoon round of notices on the real window: tomorrow's twelve appointments sent one
// after another with the keyboard through a recording link opener, the marks in the database and
// on screen (the round and the detail's panel), a cancellation after a reminder asking for its
// own notice, and a professional working alone seeing only their own list.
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
  signOut,
  waitForCard,
} from './agenda_steps.mjs';
import { clickButton, ok, screenshots } from './shell_steps.mjs';
import { DESK, DOCTOR } from './cast.mjs';
import { addDays, practiceDate } from './clock.mjs';


const GOMEZ = professional({ id: 'gomez', firstName: 'Laura', lastName: 'Gómez', color: '#2563eb' });
const ALVAREZ = professional({ id: 'alvarez', firstName: 'Martín', lastName: 'Álvarez', color: '#16a34a' });

const TOMORROW = addDays(practiceDate(), 1);
const FIRST_NAMES = ['Ana', 'Bruno', 'Carla', 'Diego', 'Elena', 'Fabián', 'Gala', 'Hugo', 'Inés', 'Juan', 'Karina', 'Luis'];

// Twelve patients, each with one appointment tomorrow from 09:00 every 15 minutes, the
// professionals taking turns; the last patient has an e-mail and no phone.
const patients = FIRST_NAMES.map((firstName, index) =>
  patient({
    dni: String(30_000_000 + index),
    firstName,
    lastName: 'Prueba',
    phone: index === 11 ? null : `+54911${String(20_000_000 + index)}`,
    email: index === 11 ? 'luis@correo.com' : null,
  }),
);
const rounds = patients.map((pat, index) => {
  const minutes = 9 * 60 + index * 15;
  const start = `${String(Math.floor(minutes / 60)).padStart(2, '0')}:${String(minutes % 60).padStart(2, '0')}`;
  return { id: `r${String(index + 1).padStart(2, '0')}`, pro: index % 2 === 0 ? GOMEZ : ALVAREZ, pat, start };
});
const docs = [
  GOMEZ,
  ALVAREZ,
  ...patients,
  ...rounds.flatMap(({ id, pro, pat, start }) => appointment({ id, pro, pat, date: TOMORROW, start })),
];

let app;
let ids;
let opener;
before(async () => {
  opener = fakeOpener();
  // Working alone, so that the professional has the round too.
  ({ app, ids } = await seededPractice({
    docs,
    people: [DESK, DOCTOR],
    env: opener.env,
    extraSql: practiceField('settings.soloProfesional', true),
  }));
  await app.page.setViewport({ width: 1280, height: 820 });
});
after(async () => {
  await app?.stop();
  opener?.remove();
});

async function openRound() {
  await clickButton(app, '📨 Avisos');
  await app.page.waitForSelector('.round-list', { timeout: 15_000 });
}

async function closeRound() {
  await app.page.click('.modal-head button');
  await app.page.waitForFunction(() => !document.querySelector('.modal'));
}

async function roundRows() {
  return app.page.$$eval('.round-row', (rows) =>
    rows.map((row) => ({
      id: row.dataset.id,
      kind: row.dataset.notice,
      selected: row.classList.contains('selected'),
      note: row.querySelector('.round-note')?.textContent ?? null,
      missing: row.querySelector('.round-missing')?.textContent ?? null,
      buttons: [...row.querySelectorAll('.notice-links button')].map((button) => button.textContent.trim()),
      marks: [...row.querySelectorAll('.notice-marks .mark-label')].map((item) => item.textContent),
    })),
  );
}

const counts = () => app.page.$eval('.round-counts', (line) => line.textContent);

async function waitForCounts(text) {
  await app.page.waitForFunction((wanted) => document.querySelector('.round-counts')?.textContent === wanted, { timeout: 15_000 }, text);
}

async function waitForMarks(id, count) {
  await app.page.waitForFunction(
    (rowId, wanted) => document.querySelectorAll(`.round-row[data-id="${rowId}"] .notice-marks li`).length === wanted,
    { timeout: 15_000 },
    id,
    count,
  );
}

const MARK = new RegExp(`^✓ Recordatorio por (WhatsApp|Mail) · \\d\\d:\\d\\d · ${DESK.name}$`);

test('the front desk sends tomorrow’s twelve reminders with the keyboard', async () => {
  await signInTo(app, DESK);
  await openRound();
  assert.equal(await app.page.$eval('.notice-round .date-nav input', (input) => input.value), TOMORROW);
  assert.equal(await counts(), '12 turnos · 0 avisados');
  const before = await roundRows();
  assert.deepEqual(
    before.map((row) => row.id),
    rounds.map((round) => round.id),
  );
  assert.ok(before.every((row) => row.kind === 'RECORDATORIO'));
  assert.deepEqual(before[0].buttons, ['💬 Avisar por WhatsApp', '📱 SMS']);
  assert.equal(before[0].missing, 'Sin mail');
  assert.deepEqual(before[11].buttons, ['✉️ Mail']);
  assert.equal(before[11].missing, 'Sin teléfono');
  await screenshots(app, 'notice-round-tomorrow');

  // arrows move between rows
  await app.page.keyboard.press('ArrowDown');
  await app.page.keyboard.press('ArrowDown');
  await app.page.keyboard.press('ArrowUp');
  assert.equal((await roundRows()).find((row) => row.selected)?.id, 'r01');

  for (const [index, round] of rounds.entries()) {
    await app.page.keyboard.press('Enter');
    await waitForMarks(round.id, 1);
    const next = rounds[index + 1]?.id ?? round.id;
    assert.equal((await roundRows()).find((row) => row.selected)?.id, next, `tras ${round.id}`);
  }
  await waitForCounts('12 turnos · 12 avisados');

  const opened = opener.opened();
  assert.equal(opened.length, 12);
  for (const [index, url] of opened.slice(0, 11).entries()) {
    const address = new URL(url);
    assert.equal(`${address.origin}${address.pathname}`, `https://wa.me/54911${20_000_000 + index}`);
    assert.match(address.searchParams.get('text'), new RegExp(`^Hola ${FIRST_NAMES[index]}:\\n\\nTe recordamos tu turno:`));
  }
  assert.match(opened[11], /^mailto:luis@correo\.com\?subject=Recordatorio%20de%20turno/);

  for (const [index, round] of rounds.entries()) {
    const stored = await appointmentDoc(app, round.id);
    assert.equal(stored.noticesSent.length, 1, round.id);
    const [mark] = stored.noticesSent;
    assert.deepEqual(
      { kind: mark.kind, channel: mark.channel, byUid: mark.byUid, byName: mark.byName },
      { kind: 'RECORDATORIO', channel: index === 11 ? 'MAIL' : 'WHATSAPP', byUid: ids[DESK.name], byName: DESK.name },
    );
    assert.ok(Math.abs(mark.at.__ts - Date.now()) < 5 * 60_000);
  }
  const shown = await roundRows();
  assert.ok(
    shown.every((row) => row.marks.length === 1 && MARK.test(row.marks[0])),
    JSON.stringify(shown.map((row) => row.marks)),
  );

  // "Solo los que faltan" hides them all
  await app.page.click('.notice-round label.check input');
  await app.page.waitForFunction(() => !document.querySelector('.round-row'));
  assert.equal(await app.text('.round-empty'), 'Ya se avisó a todos los turnos de este día.');
  await app.page.click('.notice-round label.check input');
  await app.page.waitForSelector('.round-row');
  await screenshots(app, 'notice-round-sent');
});

test('a cancellation after the reminder asks for its own notice', async () => {
  await ok(app, 'cancelAppointment', { appointmentId: 'r03', reason: 'Viaje' });
  await app.page.waitForFunction(
    () => document.querySelector('.round-row[data-id="r03"] .round-note')?.textContent === 'Cancelado — avisar cancelación',
    { timeout: 15_000 },
  );
  await waitForCounts('12 turnos · 11 avisados');
  const row = (await roundRows()).find((each) => each.id === 'r03');
  assert.equal(row.kind, 'CANCELACION');
  assert.deepEqual(row.buttons, ['💬 Avisar por WhatsApp', '📱 SMS']);

  // "Solo los que faltan" leaves only it
  await app.page.click('.notice-round label.check input');
  await app.page.waitForFunction(() => document.querySelectorAll('.round-row').length === 1);
  await screenshots(app, 'notice-round-cancelled');
  const before = opener.opened().length;
  await app.page.click('.round-row[data-id="r03"] button');
  await app.page.waitForFunction(() => !document.querySelector('.round-row'), { timeout: 15_000 });
  assert.equal(opener.opened().length, before + 1);
  assert.match(new URL(opener.opened().at(-1)).searchParams.get('text'), /^Hola Carla:\n\nTu turno del .* con Laura Gómez fue cancelado\./);
  await waitForCounts('12 turnos · 12 avisados');
  const stored = await appointmentDoc(app, 'r03');
  assert.deepEqual(
    stored.noticesSent.map((mark) => `${mark.kind} ${mark.channel}`),
    ['RECORDATORIO WHATSAPP', 'CANCELACION WHATSAPP'],
  );
  await app.page.click('.notice-round label.check input');
  await closeRound();
  await signOut(app);
});

test('a professional working alone sees their own list, and the detail shows the marks', async () => {
  await signInTo(app, DOCTOR);
  await openRound();
  const own = rounds.filter((round) => round.pro === GOMEZ).map((round) => round.id);
  assert.deepEqual(
    (await roundRows()).map((row) => row.id),
    own,
  );
  assert.equal(await counts(), '6 turnos · 6 avisados');
  await closeRound();

  await showDate(app, TOMORROW);
  await waitForCard(app, 'r01');
  await selectCard(app, 'r01');
  await app.page.waitForSelector('[data-tour="avisos"] .notice-marks li', { timeout: 15_000 });
  const marks = await app.page.$$eval('[data-tour="avisos"] .notice-marks .mark-label', (items) => items.map((item) => item.textContent));
  assert.equal(marks.length, 1);
  assert.match(marks[0], MARK);
  await screenshots(app, 'notice-round-detail-marks');
});
