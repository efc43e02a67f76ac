// The Debian package a practice installs: built by scripts/package.sh (when the test command
// has not built it already), extracted into a temporary folder, and its program started to the
// first screen.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { test } from 'node:test';

import { launch, repoRoot } from './harness.mjs';
import { screenshots } from './shell_steps.mjs';

const packageDir = join(repoRoot, 'build/package');

function debianPackage() {
  const find = () => (existsSync(packageDir) ? readdirSync(packageDir).find((name) => name.endsWith('.deb')) : undefined);
  if (!find()) execFileSync('bash', [join(repoRoot, 'scripts/package.sh')], { stdio: 'ignore' });
  const name = find();
  assert.ok(name, 'scripts/package.sh no dejó un paquete');
  return join(packageDir, name);
}

test('the package installs the program, its desktop entry and icon, and the program starts', async () => {
  const deb = debianPackage();
  const field = (name) => execFileSync('dpkg-deb', ['-f', deb, name], { encoding: 'utf8' }).trim();
  assert.equal(field('Package'), 'quelvo');
  assert.equal(field('Version'), '1.0.1');
  const depends = field('Depends');
  for (const runtime of ['libqt6webenginewidgets6', 'libqt6webenginecore6-bin', 'qt6-qpa-plugins', 'libqt6svg6', 'libsodium23']) {
    assert.match(depends, new RegExp(`(^|, )${runtime}( |,|$)`), runtime);
  }

  const root = mkdtempSync(join(tmpdir(), 'quelvo-paquete-'));
  try {
    execFileSync('dpkg-deb', ['-x', deb, root]);
    const entry = readFileSync(join(root, 'usr/share/applications/com.quelvo.desktop.desktop'), 'utf8');
    assert.match(entry, /^Exec=quelvo$/m);
    assert.match(entry, /^Icon=com\.quelvo\.desktop$/m);
    assert.ok(existsSync(join(root, 'usr/share/icons/hicolor/scalable/apps/com.quelvo.desktop.svg')));

    const app = await launch({ bin: join(root, 'usr/bin/quelvo') });
    try {
      await app.waitForText('Paso 1 de 3');
      assert.equal(await app.call('app_version').then((reply) => reply.ok), '1.0.1');
      await screenshots(app, 'package-first-screen');
    } finally {
      await app.stop();
    }
  } finally {
    rmSync(root, { recursive: true, force: true });
  }
});
