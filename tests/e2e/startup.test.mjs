// Start-up of the real program: the data folder, the database, the window and its failures.
import assert from 'node:assert/strict';
import { existsSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';

import puppeteer from 'puppeteer-core';

import { freePort, freshFolder, launch, runToExit, waitForDebugger } from './harness.mjs';

test('a first launch creates the data folder and quelvo.db and shows the loading line', async () => {
  const app = await launch();
  try {
    assert.ok(statSync(app.dataDir).isDirectory());
    assert.ok(statSync(join(app.dataDir, 'quelvo.db')).isFile());
    assert.equal(await app.page.title(), 'Quelvo');
    assert.deepEqual(await app.page.evaluate(() => [innerWidth, innerHeight]), [1280, 820]);
    await app.screenshot('first-launch');
    // The entry page itself, before any script of the interface has run.
    await app.page.setJavaScriptEnabled(false);
    await app.page.reload({ waitUntil: 'load' });
    const line = await app.page.$eval('#root', (root) => {
      const probe = document.createElement('span');
      probe.style.color = 'var(--muted)';
      document.body.append(probe);
      const box = root.firstElementChild.getBoundingClientRect();
      return {
        text: root.innerText.trim(),
        color: getComputedStyle(root.firstElementChild).color,
        muted: getComputedStyle(probe).color,
        body: getComputedStyle(document.body).color,
        centre: [box.left + box.width / 2, box.top + box.height / 2],
        textCentred: getComputedStyle(root.firstElementChild).justifyContent,
      };
    });
    assert.equal(line.text, 'Abriendo Quelvo…');
    assert.equal(line.color, line.muted);
    assert.notEqual(line.color, line.body);
    assert.deepEqual(line.centre, [640, 410]);
    assert.equal(line.textCentred, 'center');
    await app.screenshot('loading-line');
  } finally {
    await app.stop();
  }
});

test('db_info answers the paths of the data folder', async () => {
  const app = await launch();
  try {
    const { ok: info } = await app.call('db_info', {});
    assert.equal(info.path, join(app.dataDir, 'quelvo.db'));
    assert.equal(info.dir, app.dataDir);
    assert.equal(info.backupsDir, join(app.dataDir, 'copias'));
    assert.ok(info.size > 0);
    assert.deepEqual(info.backups, []);
    assert.deepEqual(await app.call('app_version'), { ok: '1.0.1' });
  } finally {
    await app.stop();
  }
});

test('a data folder that cannot be created ends the program before any window', async () => {
  const scratch = freshFolder();
  try {
    const blocker = join(scratch, 'un-archivo');
    writeFileSync(blocker, 'no es una carpeta');
    const result = await runToExit(['--data-dir', join(blocker, 'datos')]);
    assert.notEqual(result.code, 0);
    assert.match(result.stderr, /^error al iniciar Quelvo: .*datos/m);
    assert.doesNotMatch(result.stderr, /DevTools listening/);
    assert.equal(existsSync(join(blocker, 'datos')), false);
  } finally {
    rmSync(scratch, { recursive: true, force: true });
  }
});

test('a remote-debugging address other than 127.0.0.1 opens no port, whatever the environment says', async () => {
  const scratch = freshFolder();
  try {
    const port = await freePort();
    const data = join(scratch, 'datos');
    const run = runToExit(['--data-dir', data], {
      env: { QTWEBENGINE_REMOTE_DEBUGGING: `0.0.0.0:${port}` },
      timeoutMs: 12_000,
    });
    // Once the window is up (its database is there) nothing answers on the port.
    const deadline = Date.now() + 10_000;
    while (!existsSync(join(data, 'quelvo.db')) && Date.now() < deadline) {
      await new Promise((done) => setTimeout(done, 100));
    }
    await new Promise((done) => setTimeout(done, 2000));
    const answered = await fetch(`http://127.0.0.1:${port}/json/version`).then(
      () => true,
      () => false,
    );
    const result = await run;
    assert.equal(answered, false);
    assert.match(result.stderr, /no abro la depuración remota en «0\.0\.0\.0:\d+»: solo se abre en 127\.0\.0\.1\./);
    assert.doesNotMatch(result.stderr, /DevTools listening/);
  } finally {
    rmSync(scratch, { recursive: true, force: true });
  }
});

test('without a display the program says so instead of failing obscurely', async () => {
  const scratch = freshFolder();
  try {
    const result = await runToExit(['--data-dir', join(scratch, 'datos')], {
      env: { DISPLAY: '', WAYLAND_DISPLAY: '', QT_QPA_PLATFORM: '' },
    });
    assert.equal(result.code, 1);
    assert.match(result.stderr, /^error al iniciar Quelvo: no hay una pantalla/m);
  } finally {
    rmSync(scratch, { recursive: true, force: true });
  }
});

test('relaunch ends the program and starts it again on the same data folder', async () => {
  const app = await launch();
  try {
    // The program may end before the reply reaches the page, so nothing waits for it.
    await app.page.evaluate(() => {
      setTimeout(() => window.quelvoHost.call('relaunch').catch(() => undefined), 200);
    });
    assert.deepEqual(await app.exited, { code: 0, signal: null });
    await waitForDebugger(app.port);
    const browser = await puppeteer.connect({ browserURL: `http://127.0.0.1:${app.port}` });
    try {
      const page = (await browser.pages()).find((candidate) => candidate.url().startsWith('quelvo://app/'));
      assert.ok(page);
      await page.waitForFunction(() => typeof window.quelvoHost?.call === 'function');
      const info = await page.evaluate(() => window.quelvoHost.call('db_info', {}));
      assert.equal(info.dir, app.dataDir);
    } finally {
      await browser.disconnect();
    }
  } finally {
    await app.stop();
  }
});
