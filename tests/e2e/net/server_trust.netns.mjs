// The practice's server, verified, on the practice's network (run.sh builds it; the server has its
// own certificate, TLS only and SCRAM, and each computer is given that certificate): something
// else on the network that answers at a server's address — a fake server that offers no TLS and
// asks for the password in clear, one that does TLS with a certificate of its own, and a relay in
// the middle that strips TLS from the computer's side — is refused with the reason before any
// password leaves the computer; and no program the README has a person run shows the password
// on its command line or in its environment, to `ps` or in /proc. Run by run.sh after the
// network's fault tests.
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { quelvoBin } from '../harness.mjs';
import { launchIn, namespaceOf, SERVER, serverArgs } from './network.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const { QVNET_WORK: WORK } = process.env;
const PASSWORD = 'clave-de-quelvo';
const FAKE = '10.77.0.66';
const SSL_REQUEST = '0000000804d2162f';
const NO_TLS = 'El servidor del consultorio no ofrece una conexión cifrada (TLS)';
const NOT_OURS = 'El servidor no es el que se configuró';
const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

// A fake on the fake's machine, logging what reaches it.
async function startFake(mode, port, ...rest) {
  const log = join(WORK, `falso-${mode}.log`);
  const child = spawn('ip', ['netns', 'exec', namespaceOf('fake'), process.execPath, join(here, 'fake_server.mjs'), mode, String(port), log, ...rest], {
    detached: true,
    stdio: 'ignore',
  });
  for (let i = 0; i < 100; i += 1) {
    const listening = spawnSync('ip', ['netns', 'exec', namespaceOf('fake'), 'ss', '-Hltn', `sport = :${port}`], { encoding: 'utf8' });
    if (listening.stdout.trim()) break;
    await sleep(50);
  }
  return { log, stop: () => process.kill(-child.pid, 'SIGKILL') };
}

// What reached a fake from the computer, chunk by chunk (hex).
const received = (log) => (existsSync(log) ? readFileSync(log, 'utf8').trim().split('\n').filter((line) => line.startsWith('client ')).map((line) => line.slice(7)) : []);

// quelvo --move-to-server run on `computer` to its end, as the README has a person run it.
function moveFrom(computer, args) {
  const folder = mkdtempSync(join(tmpdir(), 'quelvo-confianza-'));
  try {
    return spawnSync('ip', ['netns', 'exec', namespaceOf(computer), quelvoBin, '--data-dir', folder, ...args], { encoding: 'utf8', timeout: 60_000 });
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

test('a fake server, one with a certificate of its own and a relay stripping TLS are refused before any password leaves', async () => {
  const certificate = join(WORK, 'falso');
  spawnSync('openssl', ['req', '-x509', '-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:prime256v1', '-nodes', '-days', '30',
    '-subj', '/CN=servidor-de-la-red', '-keyout', `${certificate}.key`, '-out', `${certificate}.crt`]);
  const cases = [
    { mode: 'plain', port: 5432, rest: [], says: NO_TLS },
    { mode: 'tls', port: 5433, rest: [`${certificate}.crt`, `${certificate}.key`], says: NOT_OURS },
    { mode: 'strip', port: 5434, rest: [`${SERVER}:5432`], says: NO_TLS },
  ];
  for (const { mode, port, rest, says } of cases) {
    const fake = await startFake(mode, port, ...rest);
    try {
      // The address the computers use, pointed at the fake (a name the network answers wrongly).
      const args = serverArgs('--move-to-server').map((arg) => (arg.startsWith('postgresql://') ? `postgresql://quelvo@${FAKE}:${port}/quelvo` : arg));
      const moved = moveFrom('pc3', args);
      assert.equal(moved.status, 1, `${mode}: ${moved.stdout}${moved.stderr}`);
      assert.ok(moved.stderr.includes(says), `${mode}: ${moved.stderr}`);
      assert.ok(moved.stderr.includes('No se le envió la contraseña') || says === NO_TLS, moved.stderr);
      // The computer asked for TLS (once per attempt) and, refused it or shown another
      // certificate, said nothing more: no startup message, no user name, no password.
      const chunks = received(fake.log);
      assert.ok(chunks.length > 0, `${mode}: nada llegó al falso`);
      assert.deepEqual(new Set(chunks), new Set([SSL_REQUEST]), `${mode}: ${chunks.join(' ')}`);
      assert.ok(!readFileSync(fake.log, 'utf8').includes(Buffer.from(PASSWORD).toString('hex')));
    } finally {
      fake.stop();
    }
  }
});

// Every command line and environment of the computer's processes, as another account reads them.
function everyCommandLine() {
  const seen = [spawnSync('ps', ['-eo', 'args'], { encoding: 'utf8' }).stdout];
  for (const pid of readdirSync('/proc').filter((name) => /^\d+$/.test(name))) {
    for (const file of ['cmdline', 'environ']) {
      try {
        seen.push(readFileSync(`/proc/${pid}/${file}`, 'latin1').replaceAll('\0', ' '));
      } catch {
        // gone, or not ours to read
      }
    }
  }
  return seen.join('\n');
}

test('no program the README has a person run shows the password to ps or in /proc', async () => {
  // A window on the server, its password from a file.
  const app = await launchIn('pc2', { args: serverArgs('--server') });
  try {
    await app.waitForText('Conectado', 20_000).catch(() => undefined);
    assert.ok(everyCommandLine().includes(quelvoBin), 'no se vio la ventana');
    assert.ok(!everyCommandLine().includes(PASSWORD));
  } finally {
    await app.stop();
  }

  // The move at a terminal: the password typed without echo, never on the command line.
  const folder = mkdtempSync(join(tmpdir(), 'quelvo-confianza-'));
  const args = serverArgs('--move-to-server').filter((arg, i, all) => arg !== '--password-file' && all[i - 1] !== '--password-file');
  const command = ['ip', 'netns', 'exec', namespaceOf('pc3'), quelvoBin, '--data-dir', folder, ...args].map((part) => `'${part}'`).join(' ');
  const terminal = spawn('script', ['-qfec', command, '/dev/null'], { stdio: ['pipe', 'pipe', 'pipe'] });
  let said = '';
  terminal.stdout.on('data', (chunk) => (said += chunk));
  const ended = new Promise((done) => terminal.once('exit', done));
  try {
    for (let i = 0; i < 200 && !said.includes('Contraseña de'); i += 1) await sleep(50);
    assert.ok(said.includes('Contraseña de «quelvo»'), said);
    assert.ok(!everyCommandLine().includes(PASSWORD));
    terminal.stdin.write(`${PASSWORD}\n`);
    await ended;
    // Typed unseen, and taken by the server, which then answered whether it holds a practice
    // (it does, after the network's tests; this computer has none to move either way).
    assert.ok(!said.includes(PASSWORD), said);
    assert.match(said, /El servidor ya tiene los datos de un consultorio|Esta computadora no tiene datos del consultorio/);
  } finally {
    terminal.kill('SIGKILL');
    rmSync(folder, { recursive: true, force: true });
  }
});
