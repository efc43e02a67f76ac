// The first screens right after start on years of history, against the same screens on a
// practice with none and on the same store once its history has loaded, in one run. Each start
// signs the front desk in and times, once each:
//   PIN → agenda           from the PIN's last key to the agenda drawn with today's cards (on a
//                          day without any, the grid); history against the empty practice
//   "+ Nuevo turno"        the click until the free starts (or the line saying there are none)
//   patient search         the first answer of a search by surname, through the bridge, asked
//                          with the page and the window at rest
//   a year back            moving the agenda to the same weekday a year ago, until its cards
// An early start does it as soon as the picker shows, while the appointments still load in the
// background; a loaded start of the same practice waits at the picker until its history has
// loaded (the program idle and its memory settled) and then does the same. So both sides time
// each step for the first time in their program, with the same page code run the first time,
// and differ only in the load. The cards of today and of the day a year back are counted in
// both: the counts drawn during the load must equal those after it and the file's. Targets,
// printed with their outcome:
//   PIN → agenda right after start   <= 1.3x the empty practice's
//   free starts, first search        <= 1.3x their figures on the loaded store
// Practices are written by the history generator (build/bench/history/make_history, or
// QUELVO_MAKE_HISTORY), working every day of the week, so that today has its cards whatever day
// the measurement runs on. The test script measures the 3-professional practice; the busier one
// (5 professionals, 80 a day) adds a few minutes and is measured by hand:
//   QUELVO_AGENDA_BUSY=1 bash tests/e2e/measure.sh agenda_history.measure.mjs
// QUELVO_AGENDA_RUNS sets the number of rounds of starts (15 unless set); figures are
// medians, the practices taking turns each round. A start's PIN → agenda still varies by tens
// of milliseconds from one start to the next with the window's frames (more right after start,
// while two cores are shared by the page, the host, the compositor and this script), as much as
// a busy day adds, so fewer rounds leave the ratio to chance.
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { addDays, practiceDate } from './clock.mjs';
import { launch, quelvoBin, repoRoot } from './harness.mjs';
import { median, ms, timeUntil } from './measure_steps.mjs';
import { choosePerson } from './shell_steps.mjs';

const makeHistory = process.env.QUELVO_MAKE_HISTORY ?? join(repoRoot, 'build/bench/history/make_history');
const RUNS = Number(process.env.QUELVO_AGENDA_RUNS ?? 15);
const DESK = { name: 'Marta Recepción', pin: '1234' };
const SURNAME = 'Sosa';
const SETTLE_STEP_MS = 750;
const SETTLE_TIMEOUT_MS = 120_000;
// At most this much processor time (clock ticks, 1/100 s) in a settle step of an idle program;
// the background load's slices take a quarter of the thread.
const IDLE_TICKS = 4;

const PRACTICES = [
  { key: 'empty', label: 'empty practice', args: ['--years', '0', '--every-day', '1'] },
  {
    key: 'ten',
    label: '3 professionals, 24 a day, 10 years',
    args: ['--professionals', '3', '--per-day', '24', '--years', '10', '--every-day', '1'],
  },
  {
    key: 'busy',
    label: '5 professionals, 80 a day, 10 years',
    args: ['--professionals', '5', '--per-day', '80', '--years', '10', '--every-day', '1'],
    byHand: true,
  },
].filter((practice) => !practice.byHand || process.env.QUELVO_AGENDA_BUSY === '1');

const sleep = (millis) => new Promise((done) => setTimeout(done, millis));

function residentBytes(pid) {
  const match = readFileSync(`/proc/${pid}/status`, 'utf8').match(/^VmRSS:\s+(\d+) kB/m);
  return match ? Number(match[1]) * 1024 : 0;
}

// The processor time the program has used, in clock ticks (user and system).
function cpuTicks(pid) {
  const fields = readFileSync(`/proc/${pid}/stat`, 'utf8').replace(/^.*\) /, '').split(' ');
  return Number(fields[11]) + Number(fields[12]);
}

// The background loads have ended once the program, left alone, neither works nor grows: two
// windows in a row with next to no processor time and resident memory steady. Memory alone
// settles for a moment between the load's slices; the slices keep the processor busy.
async function historyLoaded(app) {
  const deadline = Date.now() + SETTLE_TIMEOUT_MS;
  const pid = app.child.pid;
  let last = { bytes: residentBytes(pid), ticks: cpuTicks(pid) };
  let quiet = 0;
  while (Date.now() < deadline && quiet < 2) {
    await sleep(SETTLE_STEP_MS);
    const now = { bytes: residentBytes(pid), ticks: cpuTicks(pid) };
    const idle = now.ticks - last.ticks <= IDLE_TICKS && Math.abs(now.bytes - last.bytes) < 512 * 1024;
    quiet = idle ? quiet + 1 : 0;
    last = now;
  }
  if (quiet < 2) throw new Error('la historia no terminó de cargarse');
}

// The agenda shows `values.date` with its grid and, when it has any, its cards, none of them one
// of the cards shown before (`values.before`, their ids).
const DAY_DRAWN =
  "const cards = [...document.querySelectorAll('.agenda .appt')];" +
  "return document.querySelector('.date-nav input')?.value === values.date && " +
  "document.querySelector('.agenda .day-grid') !== null && " +
  "(!values.cards || (cards.length > 0 && cards.every((card) => !values.before.includes(card.dataset.id))));";

const shownIds = (app) => app.page.$$eval('.agenda .appt', (cards) => cards.map((card) => card.dataset.id));

const cardCount = (app) => app.page.$$eval('.agenda .appt', (cards) => cards.length);

// Chooses the front desk and types the PIN but its last digit, which the timing presses.
async function pinToAgenda(app, today, cards) {
  await choosePerson(app, DESK.name);
  for (const digit of DESK.pin.slice(0, -1)) {
    await app.page.evaluate((key) => [...document.querySelectorAll('.pin-keys button')].find((b) => b.textContent.trim() === key).click(), digit);
  }
  await atRest(app);
  return timeUntil(
    app,
    "[...document.querySelectorAll('.pin-keys button')].find((b) => b.textContent.trim() === values.key).click();",
    DAY_DRAWN,
    { key: DESK.pin.slice(-1), date: today, cards, before: [] },
  );
}

async function freeStarts(app) {
  await atRest(app);
  const millis = await timeUntil(
    app,
    "document.querySelector('[data-tour=\"nuevo-turno\"]').click();",
    "return document.querySelector('.modal .slots .slot, .modal .slots-none') !== null;",
    {},
  );
  await app.page.click('.modal-head button');
  await app.page.waitForFunction(() => !document.querySelector('.modal'));
  return millis;
}

// Each timed step begins with the page and the window at rest, as a person's next click or
// surname would: an idle callback in the page, then one round trip to the host, which answers
// after the window's own work from the step before (its repaint holds the host's thread up to
// some 25 ms, and a call made then waits behind it whatever the store holds).
function atRest(app) {
  return app.page.evaluate(async () => {
    await new Promise((done) => requestIdleCallback(done, { timeout: 1000 }));
    await window.quelvoHost.call('db_info', {});
  });
}

// The search's own first run is timed.
async function patientSearch(app, surname) {
  await atRest(app);
  return app.page.evaluate(async (text) => {
    const began = performance.now();
    const answer = await window.quelvoHost.call('searchPatients', { text });
    if (answer.patients.length === 0 && answer.mode !== 'name') throw new Error('búsqueda sin respuesta');
    return performance.now() - began;
  }, surname);
}

async function dayAt(app, date, cards) {
  await atRest(app);
  const millis = await timeUntil(
    app,
    "const input = document.querySelector('.date-nav input[type=date]'); input.value = values.date; input.dispatchEvent(new Event('change', { bubbles: true }));",
    DAY_DRAWN,
    { date, cards, before: await shownIds(app) },
  );
  return { millis, count: await cardCount(app) };
}

// One start and its steps, as soon as the picker shows or, with `loaded`, once the history has
// loaded.
async function oneStart(practice, { loaded = false } = {}) {
  const today = practiceDate();
  const yearBack = addDays(today, -364);
  const app = await launch({ dataDir: practice.folder });
  try {
    await app.page.setViewport({ width: 1280, height: 820 });
    await app.waitForText('¿Quién atiende?', 60_000);
    if (loaded) await historyLoaded(app);
    const steps = { pin: await pinToAgenda(app, today, practice.todayCards > 0) };
    steps.today = await cardCount(app);
    steps.free = await freeStarts(app);
    steps.search = await patientSearch(app, SURNAME);
    steps.yearBack = await dayAt(app, yearBack, practice.yearBackCards > 0);
    return steps;
  } finally {
    await app.stop();
  }
}

// How many of today's and of a year back's appointments the agenda shows (not cancelled), read
// from the file: the page's cards are checked against them.
function expectedCards(folder) {
  const count = (date) =>
    Number(
      execFileSync('sqlite3', [
        join(folder, 'quelvo.db'),
        "SELECT count(*) FROM docs WHERE path GLOB 'orgs/local/appointments/*' AND path NOT GLOB 'orgs/local/appointments/*/*' " +
          `AND json_extract(data, '$.localDate') = '${date}' AND json_extract(data, '$.status') NOT LIKE 'CANCELADO%'`,
      ]).toString(),
    );
  const today = practiceDate();
  return { todayCards: count(today), yearBackCards: count(addDays(today, -364)) };
}

function verdict(ratio, target) {
  return `${ratio.toFixed(2)}x (target <= ${target}x) ${ratio <= target ? 'MET' : 'NOT MET'}`;
}

async function main() {
  if (!existsSync(quelvoBin) || !existsSync(makeHistory)) {
    console.log(`No encuentro ${quelvoBin} o ${makeHistory}: sin mediciones de la agenda sobre años de historia.`);
    return;
  }
  const scratch = mkdtempSync(join(tmpdir(), 'quelvo-agenda-'));
  try {
    const practices = PRACTICES.map((practice) => {
      const folder = join(scratch, practice.key);
      const line = execFileSync(makeHistory, [folder, ...practice.args], { encoding: 'utf8' }).trim();
      console.log(`${practice.label}: ${line}`);
      return { ...practice, folder, ...expectedCards(folder), runs: [] };
    });
    // A first start of each makes the day's copy, so the timed starts are everyday ones.
    for (const practice of practices) await oneStart(practice);
    for (let round = 0; round < RUNS; ++round) {
      for (const practice of practices) {
        const early = await oneStart(practice);
        // The empty practice has nothing to load: its early start is its only figure.
        const loaded = practice.key === 'empty' ? early : await oneStart(practice, { loaded: true });
        practice.runs.push({ early, loaded });
      }
    }

    const figure = (practice, when, key) => median(practice.runs.map((run) => run[when][key]));
    const [empty, ...histories] = practices;
    const basePin = figure(empty, 'early', 'pin');
    const emptyPins = empty.runs.map((run) => run.early.pin.toFixed(1)).join(' ');
    console.log(`\nempty practice: PIN → agenda right after start ${ms(basePin)} (medians of ${RUNS}; each start ${emptyPins})`);
    for (const practice of histories) {
      const earlyPin = figure(practice, 'early', 'pin');
      const earlyFree = figure(practice, 'early', 'free');
      const loadedFree = figure(practice, 'loaded', 'free');
      const earlySearch = figure(practice, 'early', 'search');
      const loadedSearch = figure(practice, 'loaded', 'search');
      const yearBackEarly = median(practice.runs.map((run) => run.early.yearBack.millis));
      const counts = practice.runs.map((run) => [run.early.today, run.loaded.today, run.early.yearBack.count, run.loaded.yearBack.count]);
      const countsAgree = counts.every(
        ([t0, t1, y0, y1]) => t0 === practice.todayCards && t1 === t0 && y0 === practice.yearBackCards && y1 === y0,
      );
      console.log(`${practice.label}:`);
      console.log(`  PIN → agenda right after start: ${ms(earlyPin)}: ${verdict(earlyPin / basePin, 1.3)}`);
      console.log(`  PIN → agenda once loaded: ${ms(figure(practice, 'loaded', 'pin'))}`);
      console.log(`  "+ Nuevo turno" → free starts right after start: ${ms(earlyFree)}, loaded ${ms(loadedFree)}: ${verdict(earlyFree / loadedFree, 1.3)}`);
      console.log(`  first patient search right after start: ${ms(earlySearch)}, loaded ${ms(loadedSearch)}: ${verdict(earlySearch / loadedSearch, 1.3)}`);
      console.log(`  a year back during the load: ${ms(yearBackEarly)}`);
      // Each start's figures, so a median hiding a single slow start can be read.
      const each = (when, key) => practice.runs.map((run) => run[when][key].toFixed(1)).join(' ');
      console.log(
        `  each start (ms): PIN → agenda ${each('early', 'pin')} / ${each('loaded', 'pin')}; ` +
          `free starts ${each('early', 'free')} / ${each('loaded', 'free')}; ` +
          `search ${each('early', 'search')} / ${each('loaded', 'search')}`,
      );
      console.log(
        `  cards (today, a year back) during the load and after it: ${counts.map((c) => `${c[0]}/${c[1]}, ${c[2]}/${c[3]}`).join('; ')}; ` +
          `in the file ${practice.todayCards}, ${practice.yearBackCards}: ${countsAgree ? 'SAME' : 'DIFFERENT'}`,
      );
    }
  } finally {
    rmSync(scratch, { recursive: true, force: true });
  }
}

await main();
