// Start-up of the real program on years of history, against the same program on a practice
// with none, in one run: the time from launching quelvo to the sign-in picker on screen (an
// everyday start, when the day's copy exists, and the first start of the day, which makes it),
// and the resident memory of the main process once the picker shows and the background loads
// have ended. Each practice is written by the history generator (build/bench/history/
// make_history, or QUELVO_MAKE_HISTORY); the figures are medians over a few interleaved starts,
// so a busy machine slows every practice alike. Targets, printed with their outcome:
//   everyday start        <= 1.3x the empty practice's everyday start
//   first start of day    <= 1.4x the empty practice's everyday start
//   memory growth         <= 1.5x the history's JSON bytes
// The test script measures the 3-professional practice; the busier one (5 professionals, 80 a
// day, about 2 million documents) adds a few minutes and is measured by hand:
//   QUELVO_STARTUP_BUSY=1 bash tests/e2e/measure.sh startup_history.measure.mjs
// Beside them, in the same rounds, the bare Qt WebEngine window of bench/bare_window (one static
// page from its resources, or QUELVO_BARE_WINDOW): the program's everyday start against it,
// goal <= 1.2x.
// With a PostgreSQL server named by libpq's environment (inside pg_virtualenv), the 3-professional
// practice is also moved to a database of its own there (quelvo --move-to-server), and its
// everyday start on the server is measured in the same rounds against its start on the file,
// goal <= 1.5x.
// QUELVO_STARTUP_RUNS sets the number of starts of each kind (3 unless set). Each start waits
// for the disk to settle (sync) first; QUELVO_STARTUP_NO_SYNC=1 skips that.
import { execFileSync, spawn } from 'node:child_process';
import { copyFileSync, existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import puppeteer from 'puppeteer-core';

import { freePort, quelvoBin, repoRoot, serverArgs, waitForDebugger } from './harness.mjs';
import { practiceDate } from './clock.mjs';

const makeHistory = process.env.QUELVO_MAKE_HISTORY ?? join(repoRoot, 'build/bench/history/make_history');
// A Qt WebEngine window that only loads one static page from its resources: the limit.
const bareWindow = process.env.QUELVO_BARE_WINDOW ?? join(repoRoot, 'build/bench/bare_window/bare_window');
const RUNS = Number(process.env.QUELVO_STARTUP_RUNS ?? 3);
const START_TIMEOUT_MS = 120_000;
const COPY_TIMEOUT_MS = 300_000;
// Resident memory is read once it has settled after the picker shows: the large collections
// load in the background, so it grows for a while. Settled: two readings this far apart within
// half a megabyte.
const SETTLE_STEP_MS = 750;
const SETTLE_TIMEOUT_MS = 60_000;

const PRACTICES = [
  { key: 'empty', label: 'empty practice', args: ['--years', '0'] },
  {
    key: 'ten',
    label: '3 professionals, 24 a day, 10 years',
    args: ['--professionals', '3', '--per-day', '24', '--years', '10'],
  },
  {
    key: 'busy',
    label: '5 professionals, 80 a day, 10 years',
    args: ['--professionals', '5', '--per-day', '80', '--years', '10'],
    byHand: true,
  },
].filter((practice) => !practice.byHand || process.env.QUELVO_STARTUP_BUSY === '1');

const sleep = (ms) => new Promise((done) => setTimeout(done, ms));
const now = () => performance.timeOrigin + performance.now();
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const megabytes = (bytes) => (bytes / 1e6).toFixed(0);

function writeHistory(practice, folder) {
  const line = execFileSync(makeHistory, [folder, ...practice.args], { encoding: 'utf8' });
  const figures = Object.fromEntries(
    line
      .trim()
      .split(' ')
      .map((pair) => pair.split('='))
      .map(([key, value]) => [key, Number(value)]),
  );
  return { ...practice, folder, figures };
}

function killGroup(child, signal) {
  try {
    process.kill(-child.pid, signal);
  } catch {
    // already gone
  }
}

function residentBytes(pid) {
  const status = readFileSync(`/proc/${pid}/status`, 'utf8');
  const match = status.match(/^VmRSS:\s+(\d+) kB/m);
  return match ? Number(match[1]) * 1024 : 0;
}

// When the picker's prompt first painted, as an instant on this computer's clock.
async function pickerPaintedAt(page) {
  return page.evaluate(
    (timeout) =>
      new Promise((resolve, reject) => {
        const timer = setTimeout(() => reject(new Error('el selector no apareció')), timeout);
        const observer = new PerformanceObserver((list) => {
          for (const entry of list.getEntries()) {
            if (entry.identifier !== 'sign-in-picker') continue;
            clearTimeout(timer);
            observer.disconnect();
            resolve(performance.timeOrigin + (entry.renderTime || entry.loadTime));
          }
        });
        observer.observe({ type: 'element', buffered: true });
      }),
    START_TIMEOUT_MS,
  );
}

async function appPage(browser, urlStart) {
  const deadline = Date.now() + START_TIMEOUT_MS;
  while (Date.now() < deadline) {
    for (const page of await browser.pages()) {
      if (page.url().startsWith(urlStart)) return page;
    }
    await sleep(20);
  }
  throw new Error('la ventana no cargó la interfaz');
}

async function settledResidentBytes(pid) {
  const deadline = Date.now() + SETTLE_TIMEOUT_MS;
  let last = residentBytes(pid);
  while (Date.now() < deadline) {
    await sleep(SETTLE_STEP_MS);
    const now = residentBytes(pid);
    if (Math.abs(now - last) < 512 * 1024) return now;
    last = now;
  }
  return last;
}

// One start on `folder`: seconds to the picker, and with `memory` the resident bytes once they
// settled. `untilCopy` keeps the program open until the day's copy is in place. The program is
// then closed as a person closes it (it finishes a daily copy under way before it exits), so the
// next start finds its files as they are every day.
// `bare` starts the bare window instead, which has no data.
async function start(folder, { untilCopy = false, memory = false, bare = false } = {}) {
  // The disk settles first: the copy the last start wrote as it closed (hundreds of megabytes)
  // is still being flushed, and a start's first write would queue behind it, which a practice's
  // first start of the day, hours after yesterday's copy, never does.
  if (process.env.QUELVO_STARTUP_NO_SYNC !== '1') execFileSync('sync');
  const port = await freePort();
  const launchedAt = now();
  const child = spawn(bare ? bareWindow : quelvoBin, bare ? [] : ['--data-dir', folder], {
    detached: true,
    stdio: ['ignore', 'ignore', 'pipe'],
    env: {
      ...process.env,
      QTWEBENGINE_REMOTE_DEBUGGING: String(port),
      QTWEBENGINE_DISABLE_SANDBOX: '1',
      QTWEBENGINE_CHROMIUM_FLAGS: '--disable-gpu',
    },
  });
  let stderr = '';
  child.stderr.on('data', (chunk) => (stderr += chunk));
  const exited = new Promise((done) => child.once('exit', (code, signal) => done({ code, signal })));
  let browser;
  try {
    await waitForDebugger(port, exited);
    browser = await puppeteer.connect({ browserURL: `http://127.0.0.1:${port}`, defaultViewport: null });
    const paintedAt = await pickerPaintedAt(await appPage(browser, bare ? 'qrc:/bare/' : 'quelvo://app/'));
    const resident = memory ? await settledResidentBytes(child.pid) : 0;
    if (untilCopy) {
      const copy = join(folder, 'copias', `quelvo-${practiceDate()}.db`);
      const deadline = Date.now() + COPY_TIMEOUT_MS;
      while (!existsSync(copy) && Date.now() < deadline) await sleep(200);
      if (!existsSync(copy)) throw new Error('la copia del día no apareció');
    }
    return { seconds: (paintedAt - launchedAt) / 1000, resident };
  } catch (error) {
    error.message += `\n--- salida de quelvo ---\n${stderr}`;
    throw error;
  } finally {
    if (browser) await browser.disconnect().catch(() => undefined);
    try {
      process.kill(child.pid, 'SIGTERM');
    } catch {
      // already gone
    }
    const timer = setTimeout(() => killGroup(child, 'SIGKILL'), 60_000);
    await exited;
    clearTimeout(timer);
    killGroup(child, 'SIGKILL');
  }
}

// The practice in `folder` moved to a fresh database on the environment's server, in a folder of
// its own whose servidor.json names it; null without a server.
function movedToServer(folder, into) {
  if (!process.env.PGHOST) return null;
  const database = 'quelvo_arranque';
  for (const command of [`DROP DATABASE IF EXISTS ${database} WITH (FORCE)`, `CREATE DATABASE ${database}`]) {
    execFileSync('psql', ['-q', '-d', 'postgres', '-c', command], { stdio: 'ignore' });
  }
  mkdirSync(into, { recursive: true });
  copyFileSync(join(folder, 'quelvo.db'), join(into, 'quelvo.db'));
  const begin = now();
  execFileSync(quelvoBin, ['--data-dir', into, ...serverArgs('--move-to-server', database)], { stdio: 'ignore' });
  console.log(`moved to the server in ${((now() - begin) / 1000).toFixed(1)} s`);
  return { folder: into, everyday: [] };
}

function removeTodaysCopy(folder) {
  const copias = join(folder, 'copias');
  if (!existsSync(copias)) return;
  for (const name of readdirSync(copias)) {
    if (name.startsWith(`quelvo-${practiceDate()}`)) rmSync(join(copias, name), { force: true });
  }
}

function verdict(ratio, target) {
  return `${ratio.toFixed(2)}x (target <= ${target}x) ${ratio <= target ? 'MET' : 'NOT MET'}`;
}

async function main() {
  const scratch = mkdtempSync(join(tmpdir(), 'quelvo-arranque-'));
  try {
    const practices = PRACTICES.map((practice) => {
      const begin = now();
      const written = writeHistory(practice, join(scratch, practice.key));
      const { appointments, documents, json_bytes: json } = written.figures;
      console.log(
        `${practice.label}: ${appointments} appointments, ${documents} documents, ` +
          `${megabytes(json)} MB of JSON, written in ${((now() - begin) / 1000).toFixed(1)} s`,
      );
      return { ...written, everyday: [], firstOfDay: [], resident: [] };
    });

    // A first start makes the day's copy and warms the file cache; then everyday starts, then
    // first starts of the day (the copy removed before each). Practices take turns each round.
    for (const practice of practices) await start(practice.folder, { untilCopy: true });
    const ten = practices.find((practice) => practice.key === 'ten');
    const onServer = movedToServer(ten.folder, join(scratch, 'ten-server'));
    if (onServer) await start(onServer.folder);
    const bare = [];
    for (let round = 0; round < RUNS; ++round) {
      for (const practice of practices) {
        const { seconds, resident } = await start(practice.folder, { memory: true });
        practice.everyday.push(seconds);
        practice.resident.push(resident);
      }
      if (onServer) onServer.everyday.push((await start(onServer.folder)).seconds);
      if (existsSync(bareWindow)) bare.push((await start(scratch, { bare: true })).seconds);
    }
    for (let round = 0; round < RUNS; ++round) {
      for (const practice of practices) {
        removeTodaysCopy(practice.folder);
        practice.firstOfDay.push((await start(practice.folder)).seconds);
      }
    }

    const [empty, ...histories] = practices;
    const base = median(empty.everyday);
    const baseResident = median(empty.resident);
    console.log(
      `\nempty practice: everyday start ${base.toFixed(2)} s, first start of the day ` +
        `${median(empty.firstOfDay).toFixed(2)} s, resident ${megabytes(baseResident)} MB ` +
        `(medians of ${RUNS})`,
    );
    if (bare.length > 0) {
      const limit = median(bare);
      console.log(`bare Qt WebEngine window, one static page: ${limit.toFixed(2)} s to its text`);
      for (const practice of practices) {
        console.log(`  ${practice.label}, everyday start against it: ${verdict(median(practice.everyday) / limit, 1.2)}`);
      }
    }
    for (const practice of histories) {
      const everyday = median(practice.everyday);
      const firstOfDay = median(practice.firstOfDay);
      const growth = median(practice.resident) - baseResident;
      const json = practice.figures.json_bytes;
      console.log(`${practice.label}:`);
      console.log(`  everyday start: ${everyday.toFixed(2)} s: ${verdict(everyday / base, 1.3)}`);
      console.log(
        `  first start of the day: ${firstOfDay.toFixed(2)} s: ${verdict(firstOfDay / base, 1.4)}`,
      );
      console.log(
        `  resident memory: ${megabytes(median(practice.resident))} MB, ` +
          `+${megabytes(growth)} MB for ${megabytes(json)} MB of JSON: ${verdict(growth / json, 1.5)}`,
      );
    }
    if (onServer) {
      const server = median(onServer.everyday);
      console.log(
        `${ten.label} on the practice's server: everyday start ${server.toFixed(2)} s against ` +
          `${median(ten.everyday).toFixed(2)} s on the file: ${verdict(server / median(ten.everyday), 1.5)}`,
      );
    }
  } finally {
    rmSync(scratch, { recursive: true, force: true });
  }
}

await main();
