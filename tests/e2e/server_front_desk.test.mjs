// Two front desks on one PostgreSQL server, each in its own real window: a practice made on
// this computer's file is moved to the server ("--move-to-server"), then both windows connect
// and sign in. A booking given in one shows in the other's agenda, "Llegó" in one moves the
// other's waiting room, and when both press "Dar turno" on the same free time exactly one
// appointment exists: the other dialog says the time is taken and no longer offers it. Needs a
// server named by libpq's environment (scripts/test.sh runs it inside pg_virtualenv); skipped
// without one.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { rmSync } from 'node:fs';
import { after, before, test } from 'node:test';

import {
  appointment,
  cardSelector,
  patient,
  professional,
  seededPractice,
  selectCard,
  showDate,
  signInTo,
  waitForCard,
} from './agenda_steps.mjs';
import { DESK } from './cast.mjs';
import { appointmentsOn, cardIds, dialog, fillNew, outcome, pressGive, waitForCards } from './desk_steps.mjs';
import { nextDateOn, practiceDate } from './clock.mjs';
import { launch, runToExit, serverArgs } from './harness.mjs';
import { clickButton, ok, screenshots } from './shell_steps.mjs';

const { PGHOST } = process.env;
const SKIP = !PGHOST && 'sin servidor PostgreSQL (PGHOST no está definido)';
const DATABASE = 'quelvo_e2e_desks';
const TAKEN = 'El horario ya está ocupado';

const GOMEZ = professional({
  id: 'gomez',
  firstName: 'Laura',
  lastName: 'Gómez',
  specialties: ['Kinesiología'],
  color: '#2563eb',
  rules: [{ start: '08:00', end: '20:00' }],
});
const CONTROL = {
  path: 'orgs/local/appointmentTypes/control',
  data: { name: 'Control', durationMin: 15, professionalId: 'gomez', onlineBookable: true, active: true },
};
const SOSA = patient({ dni: '33666777', firstName: 'Lucía', lastName: 'Sosa' });
const RUIZ = patient({ dni: '27888999', firstName: 'Pedro', lastName: 'Ruiz' });
const CASTRO = patient({ dni: '36000222', firstName: 'Diego', lastName: 'Castro' });
const TODAY = practiceDate();
const TODAYS = appointment({ id: 'hoy1', pro: GOMEZ, pat: CASTRO, date: TODAY, start: '08:00' });

function sql(command) {
  execFileSync('psql', ['-q', '-d', 'postgres', '-c', command], { stdio: 'ignore' });
}

const desks = [];
let day;

before(async () => {
  if (SKIP) return;
  sql(`DROP DATABASE IF EXISTS ${DATABASE} WITH (FORCE)`);
  sql(`CREATE DATABASE ${DATABASE}`);
  const { app: made } = await seededPractice({ docs: [GOMEZ, CONTROL, SOSA, RUIZ, CASTRO, ...TODAYS], people: [DESK] });
  await made.stop({ keepData: true });
  try {
    const moved = await runToExit(['--data-dir', made.dataDir, ...serverArgs('--move-to-server', DATABASE)], { timeoutMs: 60_000 });
    assert.equal(moved.code, 0, moved.stderr);
  } finally {
    rmSync(made.scratch, { recursive: true, force: true });
  }
  for (let i = 0; i < 2; i += 1) {
    const desk = await launch({ args: serverArgs('--server', DATABASE) });
    desks.push(desk);
    await desk.page.setViewport({ width: 1280, height: 820 });
    await desk.waitForText('¿Quién atiende?');
    await signInTo(desk, DESK);
  }
  // a day ahead that is no holiday
  for (let from = 2; !day; from += 1) {
    const candidate = nextDateOn([0, 1, 2, 3, 4, 5, 6], from);
    const free = await ok(desks[0], 'getAvailability', { professionalId: 'gomez', date: candidate, typeId: 'control' });
    if (!free.closedReason) day = candidate;
  }
});

after(async () => {
  for (const desk of desks) await desk.stop();
});

test('a booking given at one desk shows in the other desk\'s agenda', { skip: SKIP }, async () => {
  const [first, second] = desks;
  await showDate(first, day);
  await showDate(second, day);
  await fillNew(first, SOSA.data.dni, '09:00');
  await pressGive(first);
  assert.equal(await outcome(first), 'booked');
  const id = await first.page.$eval('.appt.selected', (card) => card.dataset.id);
  await waitForCard(second, id);
  assert.match(await second.text(cardSelector(id)), /Sosa/);
  assert.deepEqual(await cardIds(second), [id]);
});

test('"Llegó" at one desk moves the other desk\'s waiting room', { skip: SKIP }, async () => {
  const [first, second] = desks;
  await showDate(first, TODAY);
  await showDate(second, TODAY);
  await waitForCard(first, 'hoy1', 'RESERVADO');
  assert.equal(await second.page.$('[data-tour="sala"] .wait-entry[data-id="hoy1"]'), null);
  await selectCard(first, 'hoy1');
  await clickButton(first, 'Llegó');
  await waitForCard(second, 'hoy1', 'EN_SALA');
  await second.page.waitForSelector('[data-tour="sala"] .wait-entry[data-id="hoy1"]', { timeout: 15_000 });
  assert.match(await second.text('[data-tour="sala"] .wait-entry[data-id="hoy1"]'), /Castro, Diego/);
  await screenshots(second, 'server-desks-sala');
});

test('both desks press "Dar turno" on the same free time: exactly one appointment', { skip: SKIP }, async () => {
  const [first, second] = desks;
  await showDate(first, day);
  await showDate(second, day);
  const before = (await appointmentsOn(first, day)).map((row) => row.id);
  const hhmm = await fillNew(first, SOSA.data.dni);
  await fillNew(second, RUIZ.data.dni, hhmm);
  await Promise.all([pressGive(first), pressGive(second)]);
  const outcomes = await Promise.all([outcome(first), outcome(second)]);
  assert.deepEqual([...outcomes].sort(), ['booked', TAKEN].sort(), JSON.stringify(outcomes));
  const winner = desks[outcomes.indexOf('booked')];
  const loser = desks[outcomes.indexOf(TAKEN)];

  // One appointment at that time in the database, the same seen from both computers.
  for (const desk of desks) {
    const rows = await appointmentsOn(desk, day);
    const added = rows.filter((row) => !before.includes(row.id));
    assert.equal(added.length, 1, JSON.stringify(added));
  }
  const [added] = (await appointmentsOn(winner, day)).filter((row) => !before.includes(row.id));
  assert.equal(added.data.patientDni, winner === first ? SOSA.data.dni : RUIZ.data.dni);
  assert.equal(await winner.page.$eval('.appt.selected', (card) => card.dataset.id), added.id);

  // The losing dialog stays open, its patient still chosen, and no longer offers the time.
  await loser.page.waitForFunction(
    (taken) => document.querySelector('.modal .slots') && ![...document.querySelectorAll('.modal .slot')].some((b) => b.textContent === taken),
    { timeout: 15_000 },
    hhmm,
  );
  assert.match(await loser.text(`${dialog} .patient-band`), winner === first ? /Ruiz, Pedro/ : /Sosa, Lucía/);
  await screenshots(loser, 'server-desks-ocupado');
  // Both agendas show the same cards: the day's earlier one and the winner's.
  for (const desk of desks) await waitForCards(desk, [...before, added.id]);
});

// The waiting room's screen on a third computer, started with --sala on the same server: a call
// made at one desk shows there at once.
test('"Hacer pasar" at one desk shows on the waiting room’s screen of another computer', { skip: SKIP }, async () => {
  const [first] = desks;
  const screen = await launch({ args: [...serverArgs('--server', DATABASE), '--sala'] });
  try {
    assert.ok(screen.page.url().endsWith('#sala'));
    await screen.page.waitForSelector('.call-board .call-head', { timeout: 20_000 });
    // the dialog the race above left open goes first, and what it held with it
    for (const desk of desks) {
      if (!(await desk.page.$(dialog))) continue;
      await desk.page.click('.modal-head button');
      if (await desk.page.waitForFunction(() => /¿Cerrar sin guardar/.test(document.body.innerText), { timeout: 2000 }).catch(() => null)) {
        await clickButton(desk, 'Cerrar');
      }
      await desk.page.waitForFunction(() => !document.querySelector('.modal'));
    }
    await showDate(first, TODAY);
    await waitForCard(first, 'hoy1', 'EN_SALA');
    await selectCard(first, 'hoy1');
    await clickButton(first, 'Hacer pasar');
    await screen.page.waitForFunction(() => document.querySelector('.call-now .call-name')?.textContent === 'Castro, D.', {
      timeout: 15_000,
    });
    // no room in the hours the seed wrote: the professional's name says where to go
    assert.equal(await screen.page.$eval('.call-now .call-room', (room) => room.textContent), 'Laura Gómez');
    await screen.screenshot('server-call-screen');
  } finally {
    await screen.stop();
  }
});
