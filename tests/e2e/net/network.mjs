// The practice's network that run.sh built, as the test drives it: a window started in a
// computer's namespace and reached through a forwarder outside the practice's network, faults
// made with nftables in a computer's namespace, the server's own tools run in its namespace, and
// round trips timed from a computer. Every name is the run's own (QVNET_RUN).
import { execFileSync, spawn } from 'node:child_process';
import { existsSync, mkdtempSync } from 'node:fs';
import { createServer, connect } from 'node:net';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

import puppeteer from 'puppeteer-core';

import { App, freePort, quelvoBin, waitForDebugger } from '../harness.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const { QVNET_RUN: RUN, QVNET_WORK: WORK, QVNET_PGBIN: PGBIN } = process.env;

export const SERVER = '10.77.0.1';
export const SLOW_SERVER = '10.77.1.1';
export const namespaceOf = (computer) => `${RUN}-${computer}`;
export const serverUrl = (host = SERVER) => `postgresql://quelvo@${host}:5432/quelvo`;
// The program's role's password, in the file run.sh wrote (owner only): never on a command line.
const PASSWORD = 'clave-de-quelvo';
// The arguments that name the server after `flag` (--server or --move-to-server), with its
// certificate as run.sh copied it.
export const serverArgs = (flag, host = SERVER) => [
  flag,
  serverUrl(host),
  '--server-certificate',
  join(WORK, 'servidor.crt'),
  '--password-file',
  join(WORK, 'quelvo-clave'),
];

const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

function killGroup(child) {
  try {
    process.kill(-child.pid, 'SIGKILL');
  } catch {
    // already gone
  }
}

// Runs quelvo inside `computer`'s namespace (no window: --move-to-server) to its end.
export function runIn(computer, args) {
  return execFileSync('ip', ['netns', 'exec', namespaceOf(computer), quelvoBin, ...args], {
    encoding: 'utf8',
    timeout: 120_000,
  });
}

// A window started inside `computer`'s namespace, driven like any e2e window. Its `stop`
// also ends the forwarder.
export async function launchIn(computer, { args = [] } = {}) {
  const port = await freePort();
  const scratch = mkdtempSync(join(tmpdir(), 'quelvo-red-'));
  const socketPath = join(WORK, `depurar-${computer}-${port}.sock`);
  const forwarder = spawn('ip', ['netns', 'exec', namespaceOf(computer), process.execPath, join(here, 'forward.mjs'), socketPath, String(port)], {
    detached: true,
    stdio: 'ignore',
  });
  for (let i = 0; i < 100 && !existsSync(socketPath); i += 1) await sleep(50);
  const relay = createServer((outside) => {
    const inside = connect(socketPath);
    outside.pipe(inside);
    inside.pipe(outside);
    const end = () => {
      outside.destroy();
      inside.destroy();
    };
    for (const side of [outside, inside]) side.on('error', end);
  });
  await new Promise((done) => relay.listen(port, '127.0.0.1', done));

  const child = spawn('ip', ['netns', 'exec', namespaceOf(computer), quelvoBin, '--data-dir', join(scratch, 'datos'), ...args], {
    env: {
      ...process.env,
      QTWEBENGINE_REMOTE_DEBUGGING: String(port),
      QTWEBENGINE_DISABLE_SANDBOX: '1',
      QTWEBENGINE_CHROMIUM_FLAGS: '--disable-gpu',
    },
    detached: true,
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  const output = { stdout: '', stderr: '' };
  child.stdout.on('data', (chunk) => (output.stdout += chunk));
  child.stderr.on('data', (chunk) => (output.stderr += chunk));
  const exited = new Promise((done) => child.once('exit', (code, signal) => done({ code, signal })));
  const closeLinks = () => {
    relay.close();
    killGroup(forwarder);
  };
  try {
    await waitForDebugger(port, exited);
    const browser = await puppeteer.connect({ browserURL: `http://127.0.0.1:${port}`, defaultViewport: null });
    let page;
    for (let i = 0; i < 200 && !page; i += 1) {
      page = (await browser.pages()).find((candidate) => candidate.url().startsWith('quelvo://app/'));
      if (!page) await sleep(100);
    }
    if (!page) throw new Error('la ventana no cargó la interfaz');
    const app = new App({ child, output, exited, browser, page, dataDir: join(scratch, 'datos'), scratch, port });
    await app.waitForBridge();
    const stop = app.stop.bind(app);
    app.stop = async (options) => {
      try {
        return await stop(options);
      } finally {
        closeLinks();
      }
    };
    app.computer = computer;
    return app;
  } catch (error) {
    killGroup(child);
    closeLinks();
    error.message += `\n--- salida de quelvo en ${computer} ---\n${output.stderr}`;
    throw error;
  }
}

// Drops, in `computer`'s namespace, what it sends to the server (`requests`) and what the server
// sends it (`answers`): a link that loses packets and says nothing.
export function cut(computer, { requests = true, answers = true } = {}) {
  const script = `table inet qvcorte {
  chain entra { type filter hook input priority 0; ${answers ? `ip saddr ${SERVER} drop;` : ''} }
  chain sale { type filter hook output priority 0; ${requests ? `ip daddr ${SERVER} drop;` : ''} }
}
`;
  execFileSync('ip', ['netns', 'exec', namespaceOf(computer), 'nft', '-f', '-'], { input: script });
}

// The link breaks the moment `computer` sends the server something big (a commit of a booking;
// reads, the heartbeat and connecting are small): from then on nothing comes back from the
// server, and with `requestArrives` false the big request itself and all after it are lost too.
// The break holds, for new connections as well, until heal.
export function cutAtCommit(computer, { requestArrives }) {
  const script = `table inet qvcorte {
  set cortado { type ipv4_addr; flags dynamic; }
  chain sale {
    type filter hook output priority 0;
    ip daddr ${SERVER} tcp dport 5432 meta length > 1000 update @cortado { ip daddr };
    ${requestArrives ? '' : 'ip daddr @cortado drop;'}
  }
  chain entra { type filter hook input priority 0; ip saddr @cortado drop; }
}
`;
  execFileSync('ip', ['netns', 'exec', namespaceOf(computer), 'nft', '-f', '-'], { input: script });
}

export function heal(computer) {
  execFileSync('ip', ['netns', 'exec', namespaceOf(computer), 'nft', 'delete', 'table', 'inet', 'qvcorte']);
}

// A session of the program's role on `computer` that takes the practice's commit lock and keeps
// it, as a computer does that is cut off in the middle of a transaction. Answers once the lock is
// held; `end()` ends the session.
export async function holdCommitLock(computer) {
  const session = spawn('ip', ['netns', 'exec', namespaceOf(computer), join(PGBIN, 'psql'), '-At', serverUrl()], {
    detached: true,
    env: { ...process.env, PGPASSWORD: PASSWORD },
    stdio: ['pipe', 'pipe', 'ignore'],
  });
  let said = '';
  session.stdout.on('data', (chunk) => (said += chunk));
  session.stdin.write("BEGIN;\nSELECT 'tomado', pg_advisory_xact_lock(7513920461);\n");
  for (let i = 0; i < 100 && !said.includes('tomado'); i += 1) await sleep(50);
  if (!said.includes('tomado')) throw new Error('la sesión no tomó el candado');
  return { end: () => killGroup(session) };
}

function onServer(program, args, options = {}) {
  return execFileSync('ip', ['netns', 'exec', namespaceOf('srv'), 'runuser', '-u', 'postgres', '--', join(PGBIN, program), ...args], {
    encoding: 'utf8',
    timeout: 120_000,
    ...options,
  });
}

const pgSocket = () => join(WORK, 'pg');

// The first column of every row `query` answers on the practice's database, as text.
export function sql(query) {
  return onServer('psql', ['-h', pgSocket(), '-d', 'quelvo', '-At', '-c', query]).trim();
}

export function dumpPractice(name) {
  const file = join(pgSocket(), name);
  onServer('pg_dump', ['-h', pgSocket(), '-Fc', '-f', file, 'quelvo']);
  return file;
}

// PostgreSQL's own restore, over the running database, and the server restarted after it.
export function restorePracticeAndRestart(file) {
  onServer('pg_restore', ['-h', pgSocket(), '--clean', '--if-exists', '-d', 'quelvo', file]);
  onServer('pg_ctl', ['-D', join(WORK, 'pg', 'data'), '-l', join(WORK, 'pg', 'log'), '-w', '-m', 'fast', 'restart'], {
    stdio: 'ignore',
  });
}

// `count` round trips from `computer` to the server at `host`, in milliseconds.
export function roundTrips(computer, host, count) {
  const out = execFileSync('ip', ['netns', 'exec', namespaceOf(computer), process.execPath, join(here, 'rtt.mjs'), host, '5432', String(count)], {
    encoding: 'utf8',
    timeout: 60_000,
  });
  return JSON.parse(out);
}

export function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}
