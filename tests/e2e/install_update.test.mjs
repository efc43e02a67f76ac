// The privileged half of an update on the real executable: `quelvo --install-update` (what
// pkexec runs) trusts only the key built into the program, whatever signature it is handed, and
// refuses to run without root. Neither case reaches dpkg; no window opens.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { chmodSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import { quelvoBin } from './harness.mjs';
import { UpdateServer } from './update_server.mjs';

let server;
let folder;
let deb;
before(async () => {
  server = await UpdateServer.start();
  folder = mkdtempSync(join(tmpdir(), 'quelvo-install-'));
  chmodSync(folder, 0o755);
  const root = join(folder, 'raiz');
  mkdirSync(join(root, 'DEBIAN'), { recursive: true });
  writeFileSync(
    join(root, 'DEBIAN/control'),
    'Package: quelvo\nVersion: 1.0.2\nArchitecture: all\nMaintainer: Quelvo <soporte@quelvo.com.ar>\nDescription: prueba\n',
  );
  deb = join(folder, 'quelvo_1.0.2_all.deb');
  spawnSync('dpkg-deb', ['--root-owner-group', '--build', root, deb], { stdio: 'ignore' });
  chmodSync(deb, 0o644);
});
after(async () => {
  await server?.stop();
  if (folder) rmSync(folder, { recursive: true, force: true });
});

function installUpdate(signature, prefix = []) {
  const args = ['--install-update', deb, '--update-signature', signature.toString('base64'), '--update-version', '1.0.2'];
  const [program, ...rest] = [...prefix, quelvoBin, ...args];
  const env = { PATH: process.env.PATH, HOME: '/tmp' };
  return spawnSync(program, rest, { env, encoding: 'utf8', timeout: 60_000 });
}

test('a package signed with another key is refused by the privileged half', { skip: process.getuid() !== 0 && 'hace falta ser root' }, () => {
  const run = installUpdate(server.sign(readFileSync(deb)));
  assert.equal(run.status, 1, run.stderr);
  assert.equal(run.stdout, 'La actualización no está firmada con la clave de Quelvo. No se instaló nada.\n');
});

test('without root the privileged half refuses to start', { skip: process.getuid() !== 0 && 'hace falta ser root para bajar a otro usuario' }, () => {
  const run = installUpdate(server.sign(readFileSync(deb)), ['setpriv', '--reuid=65534', '--regid=65534', '--clear-groups']);
  assert.equal(run.status, 1, run.stderr);
  assert.equal(run.stdout, 'Instalar una actualización necesita permisos de administrador.\n');
});
