// scripts/open_window.sh (what scripts/run.sh opens the program with) opens the web view's
// remote-debugging port only when asked with --debug-port, and then only on 127.0.0.1. A
// stand-in program records what it was started with; no window opens.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, test } from 'node:test';

const SCRIPT = new URL('../../scripts/open_window.sh', import.meta.url).pathname;
const folder = mkdtempSync(join(tmpdir(), 'quelvo-open-'));
const record = join(folder, 'started.json');
const standIn = join(folder, 'quelvo');
writeFileSync(
  standIn,
  `#!/usr/bin/env bash\nnode -e 'console.log(JSON.stringify({port: process.env.QTWEBENGINE_REMOTE_DEBUGGING ?? null, display: !!process.env.DISPLAY, args: process.argv.slice(1)}))' -- "$@" > ${JSON.stringify(record)}\n`,
  { mode: 0o755 },
);
after(() => rmSync(folder, { recursive: true, force: true }));

function open(args, env) {
  rmSync(record, { force: true });
  const run = spawnSync('bash', [SCRIPT, ...args], {
    env: { PATH: process.env.PATH, HOME: process.env.HOME, QUELVO_BIN: standIn, ...env },
    encoding: 'utf8',
    timeout: 60_000,
  });
  let started = null;
  try {
    started = JSON.parse(readFileSync(record, 'utf8'));
  } catch {
    // the program was not started
  }
  return { status: run.status, stdout: run.stdout, stderr: run.stderr, started };
}

test('without a display and without --debug-port no port opens, whatever the environment says', () => {
  const run = open(['--demo'], { QUELVO_DEBUG_PORT: '9222', QTWEBENGINE_REMOTE_DEBUGGING: '0.0.0.0:9222' });
  assert.equal(run.status, 0, run.stderr);
  assert.deepEqual(run.started, { port: null, display: true, args: ['--demo'] });
  assert.match(run.stdout, /volvé a abrirlo con --debug-port 9222/);
});

test('--debug-port N opens the port on 127.0.0.1 only and is not passed to the program', () => {
  const cases = [
    [['--debug-port', '9333', '--demo'], '127.0.0.1:9333', ['--demo']],
    [['--data-dir', '/tmp/x', '--debug-port=9444'], '127.0.0.1:9444', ['--data-dir', '/tmp/x']],
  ];
  for (const [args, port, passed] of cases) {
    const run = open(args, { DISPLAY: ':99' });
    assert.equal(run.status, 0, run.stderr);
    assert.deepEqual(run.started, { port, display: true, args: passed }, args.join(' '));
  }
});

test('a --debug-port that is not a port is refused and nothing opens', () => {
  for (const args of [['--debug-port'], ['--debug-port', '0.0.0.0:9222'], ['--debug-port=70000'], ['--debug-port', 'x']]) {
    const run = open(args, { DISPLAY: ':99' });
    assert.equal(run.status, 2, args.join(' '));
    assert.equal(run.started, null);
    assert.match(run.stderr, /--debug-port necesita un número de puerto entre 1 y 65535\./);
  }
});
