// The web view's storage: local storage lives in the data folder across runs; session storage
// lasts for one run only.
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { rmSync } from 'node:fs';
import { test } from 'node:test';

import { freshFolder, launch } from './harness.mjs';

test('local storage survives a restart and session storage a reload only', async () => {
  const scratch = freshFolder();
  const dataDir = join(scratch, 'datos');
  try {
    const first = await launch({ dataDir });
    await first.page.evaluate(() => {
      localStorage.setItem('qv-prueba', 'local');
      sessionStorage.setItem('qv-prueba', 'sesion');
    });
    await first.page.reload();
    await first.waitForBridge();
    assert.deepEqual(
      await first.page.evaluate(() => [localStorage.getItem('qv-prueba'), sessionStorage.getItem('qv-prueba')]),
      ['local', 'sesion'],
    );
    await first.stop();

    const second = await launch({ dataDir });
    try {
      assert.deepEqual(
        await second.page.evaluate(() => [localStorage.getItem('qv-prueba'), sessionStorage.getItem('qv-prueba')]),
        ['local', null],
      );
    } finally {
      await second.stop();
    }
  } finally {
    rmSync(scratch, { recursive: true, force: true });
  }
});
