// Drives the real quelvo executable as a person would: starts it on a fresh data folder with
// the web view's remote-debugging port open, connects puppeteer-core to that port, and stops
// the whole process group at the end so no window outlives its test. Needs a display (run.sh
// starts one Xvfb for the whole run).
import { execFileSync, spawn } from 'node:child_process';
import { copyFileSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import puppeteer from 'puppeteer-core';

const here = dirname(fileURLToPath(import.meta.url));
export const repoRoot = resolve(here, '../..');
export const quelvoBin = process.env.QUELVO_BIN ?? join(repoRoot, 'build/src/host/quelvo');
export const artifactsDir = join(here, 'artifacts');

const START_TIMEOUT_MS = 45_000;

export function freshFolder() {
  return mkdtempSync(join(tmpdir(), 'quelvo-e2e-'));
}

let serverFiles;
const psql = (command) => execFileSync('psql', ['-Atq', '-d', 'postgres', '-c', command], { encoding: 'utf8' }).trim();

// A certificate that signs itself, made by openssl in a fresh folder: { certificate, key }.
export function makeServerCertificate() {
  const dir = freshFolder();
  const files = { certificate: join(dir, 'servidor.crt'), key: join(dir, 'servidor.key') };
  execFileSync('openssl', ['req', '-x509', '-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:prime256v1', '-nodes', '-days', '30',
    '-subj', '/CN=servidor-e2e', '-keyout', files.key, '-out', files.certificate], { stdio: 'ignore' });
  return files;
}

// libpq's environment's server with TLS on, showing `files` (from makeServerCertificate), copied
// into its data folder for its account; waits for the reload.
export function showServerCertificate(files) {
  const data = psql('SHOW data_directory');
  for (const [kind, from] of [['crt', files.certificate], ['key', files.key]]) {
    const to = join(data, `e2e.${kind}`);
    copyFileSync(from, to);
    execFileSync('chown', [`--reference=${data}`, to]);
    execFileSync('chmod', ['600', to]);
  }
  psql("ALTER SYSTEM SET ssl_cert_file = 'e2e.crt'");
  psql("ALTER SYSTEM SET ssl_key_file = 'e2e.key'");
  psql('ALTER SYSTEM SET ssl = on');
  psql('SELECT pg_reload_conf()');
  for (let i = 0; i < 100 && psql('SHOW ssl') !== 'on'; i += 1) execFileSync('sleep', ['0.05']);
  execFileSync('sleep', ['0.2']); // new connections read the reloaded files
}

// libpq's environment's server (PGHOST and the others, as pg_virtualenv sets them) as a practice's
// server is set up: TLS on with a certificate of its own. Answers that certificate's files and a
// file with the password, only this account's; made once.
function practiceServer() {
  if (serverFiles) return serverFiles;
  const files = makeServerCertificate();
  showServerCertificate(files);
  const password = join(dirname(files.certificate), 'clave');
  writeFileSync(password, `${process.env.PGPASSWORD ?? ''}\n`, { mode: 0o600 });
  serverFiles = { ...files, password };
  return serverFiles;
}

// Puts the practice server's own certificate back, after a test showed another one.
export const showPracticeCertificate = () => showServerCertificate(practiceServer());

// The certificate that server shows (PEM file), as its administrator copies it to a computer.
export const practiceServerCertificate = () => practiceServer().certificate;

// The arguments that name database `database` of that server after `flag` (--server or
// --move-to-server): its address, its certificate, and its password in a file, never on a
// command line.
export function serverArgs(flag, database) {
  const { PGHOST, PGPORT = '5432', PGUSER = '' } = process.env;
  const { certificate, password } = practiceServer();
  const url = `postgresql://${encodeURIComponent(PGUSER)}@${PGHOST}:${PGPORT}/${database}`;
  return [flag, url, '--server-certificate', certificate, '--password-file', password];
}

export function freePort() {
  return new Promise((done, fail) => {
    const server = createServer();
    server.once('error', fail);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => done(port));
    });
  });
}

function hostEnvironment(port, extra) {
  return {
    ...process.env,
    QTWEBENGINE_REMOTE_DEBUGGING: String(port),
    QTWEBENGINE_DISABLE_SANDBOX: '1',
    QTWEBENGINE_CHROMIUM_FLAGS: '--disable-gpu',
    ...extra,
  };
}

// Starts quelvo (or `bin`) and collects its output; `exited` resolves with {code, signal}.
function startProcess(args, env, bin = quelvoBin) {
  const child = spawn(bin, args, { env, detached: true, stdio: ['ignore', 'pipe', 'pipe'] });
  const output = { stdout: '', stderr: '' };
  child.stdout.on('data', (chunk) => (output.stdout += chunk));
  child.stderr.on('data', (chunk) => (output.stderr += chunk));
  const exited = new Promise((done) => child.once('exit', (code, signal) => done({ code, signal })));
  return { child, output, exited };
}

// Runs quelvo to its end (for start-ups that must fail); gives {code, signal, stdout, stderr}.
export async function runToExit(args, { env = {}, timeoutMs = 30_000 } = {}) {
  const port = await freePort();
  const { child, output, exited } = startProcess(args, hostEnvironment(port, env));
  const timer = setTimeout(() => killGroup(child, 'SIGKILL'), timeoutMs);
  const result = await exited;
  clearTimeout(timer);
  return { ...result, ...output, port };
}

function killGroup(child, signal) {
  try {
    process.kill(-child.pid, signal);
  } catch {
    // already gone
  }
}

const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

export async function waitForDebugger(port, exited = new Promise(() => undefined)) {
  let gone = null;
  exited.then((status) => (gone = status));
  const deadline = Date.now() + START_TIMEOUT_MS;
  while (Date.now() < deadline) {
    if (gone) throw new Error(`quelvo terminó al iniciar: ${JSON.stringify(gone)}`);
    try {
      const response = await fetch(`http://127.0.0.1:${port}/json/version`);
      if (response.ok) return;
    } catch {
      // not listening yet
    }
    await sleep(150);
  }
  throw new Error('quelvo no abrió su puerto de depuración a tiempo');
}

async function findAppPage(browser) {
  const deadline = Date.now() + START_TIMEOUT_MS;
  while (Date.now() < deadline) {
    for (const page of await browser.pages()) {
      if (page.url().startsWith('quelvo://app/')) return page;
    }
    await sleep(100);
  }
  throw new Error('la ventana no cargó la interfaz');
}

// Starts quelvo on `dataDir` (default: a folder that does not exist yet inside a fresh temp
// folder) and connects to its page once the bridge is there. `bin` runs another copy of the
// program (the one inside the Debian package).
export async function launch({ dataDir, args = [], env = {}, bin } = {}) {
  const scratch = freshFolder();
  const folder = dataDir ?? join(scratch, 'datos');
  const port = await freePort();
  const { child, output, exited } = startProcess(
    ['--data-dir', folder, ...args],
    hostEnvironment(port, env),
    bin,
  );
  let browser;
  try {
    await waitForDebugger(port, exited);
    browser = await puppeteer.connect({ browserURL: `http://127.0.0.1:${port}`, defaultViewport: null });
    const page = await findAppPage(browser);
    const app = new App({ child, output, exited, browser, page, dataDir: folder, scratch, port });
    await app.waitForBridge();
    return app;
  } catch (error) {
    if (browser) await browser.disconnect().catch(() => undefined);
    killGroup(child, 'SIGKILL');
    await exited;
    rmSync(scratch, { recursive: true, force: true });
    error.message += `\n--- salida de quelvo ---\n${output.stderr}`;
    throw error;
  }
}

export class App {
  constructor({ child, output, exited, browser, page, dataDir, scratch, port }) {
    Object.assign(this, { child, output, exited, browser, page, dataDir, scratch, port });
  }

  async waitForBridge() {
    await this.page.waitForFunction(() => typeof window.quelvoHost?.call === 'function', {
      timeout: START_TIMEOUT_MS,
    });
  }

  // The page's own call: {ok: result} or {error: {code, message}}.
  call(name, args) {
    return this.page.evaluate(
      async (commandName, commandArgs) => {
        try {
          return { ok: await window.quelvoHost.call(commandName, commandArgs) };
        } catch (error) {
          return { error: { code: error.code, message: error.message } };
        }
      },
      name,
      args,
    );
  }

  text(selector = 'body') {
    return this.page.$eval(selector, (element) => element.innerText);
  }

  async waitForText(text, timeout = 15_000) {
    await this.page.waitForFunction((wanted) => document.body?.innerText.includes(wanted), { timeout }, text);
  }

  click(selector) {
    return this.page.click(selector);
  }

  type(selector, text) {
    return this.page.type(selector, text);
  }

  async screenshot(name) {
    mkdirSync(artifactsDir, { recursive: true });
    const path = join(artifactsDir, `${name}.png`);
    await this.page.screenshot({ path });
    return path;
  }

  // Asks the program to close as closing its window would, then makes sure nothing of its
  // process group is left. The temp folder goes unless `keepData`.
  async stop({ keepData = false } = {}) {
    await this.browser.disconnect().catch(() => undefined);
    try {
      process.kill(this.child.pid, 'SIGTERM');
    } catch {
      // already gone
    }
    const timer = setTimeout(() => killGroup(this.child, 'SIGKILL'), 10_000);
    const status = await this.exited;
    clearTimeout(timer);
    killGroup(this.child, 'SIGKILL');
    if (!keepData) rmSync(this.scratch, { recursive: true, force: true });
    return status;
  }
}

// The command names the executable reports (each line starts with the name, then its access
// and arguments).
export async function listCommands() {
  const { code, stdout, stderr } = await runToExit(['--list-commands']);
  if (code !== 0) throw new Error(`--list-commands falló: ${stderr}`);
  return stdout
    .split('\n')
    .filter(Boolean)
    .map((line) => line.split(' ')[0]);
}
