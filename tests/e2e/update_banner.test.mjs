// The update banner on the real window, against a loopback https server that the program
// trusts through its test-only options. The installer there is signed with the server's own
// key, not the program's, so installing it must be refused and nothing run.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { launch } from './harness.mjs';
import { clickButton, screenshots, waitForGone } from './shell_steps.mjs';
import { UpdateServer } from './update_server.mjs';

const OFFER = 'Hay una versión nueva de Quelvo';
const MANIFEST = '/updater/latest.json';

let server;
before(async () => {
  server = await UpdateServer.start();
});
after(async () => {
  await server?.stop();
});

async function waitForManifestRequest(timeout = 30_000) {
  const deadline = Date.now() + timeout;
  while (!server.requests.includes(MANIFEST)) {
    if (Date.now() > deadline) throw new Error('el programa no pidió el manifiesto');
    await new Promise((done) => setTimeout(done, 100));
  }
}

test('a newer version is offered; a wrong signature is refused; "Más tarde" hides it', async () => {
  server.requests.length = 0;
  server.publish('1.0.2');
  const app = await launch({ args: server.programArgs });
  try {
    await app.waitForText('Paso 1 de 3');
    assert.equal(await app.page.$('.update-banner'), null, 'nothing before the check');
    await app.waitForText(OFFER, 30_000);
    const banner = await app.page.$eval('.update-banner', (element) => ({
      text: element.innerText,
      role: element.getAttribute('role'),
      version: element.querySelector('strong').textContent,
    }));
    assert.equal(banner.role, 'status');
    assert.equal(banner.version, '1.0.2');
    assert.match(banner.text, /🎉 Hay una versión nueva de Quelvo \(1\.0\.2\)\. Se instala en un minuto y no se pierde nada\./);
    await screenshots(app, 'update-banner');

    await clickButton(app, 'Actualizar ahora');
    await app.page.waitForSelector('.update-banner .error', { timeout: 30_000 });
    assert.equal(
      await app.page.$eval('.update-banner .error', (element) => element.textContent),
      'La actualización no está firmada con la clave de Quelvo. No se instaló nada.',
    );
    assert.deepEqual(server.requests, [MANIFEST, '/descargas/quelvo.deb']);
    await screenshots(app, 'update-banner-refused');

    await clickButton(app, 'Más tarde');
    await waitForGone(app, OFFER);
    assert.equal(await app.page.$('.update-banner'), null);
    assert.equal(server.requests.filter((path) => path === MANIFEST).length, 1, 'one check per start');
  } finally {
    await app.stop();
  }
});

test('the same version is not offered', async () => {
  server.requests.length = 0;
  server.publish('1.0.1');
  const app = await launch({ args: server.programArgs });
  try {
    await app.waitForText('Paso 1 de 3');
    await waitForManifestRequest();
    // the answer has arrived once a second command round-trip has gone through after it
    await new Promise((done) => setTimeout(done, 1500));
    assert.equal(await app.page.$('.update-banner'), null);
    assert.doesNotMatch(await app.text(), new RegExp(OFFER));
  } finally {
    await app.stop();
  }
});

test('a failed check (the server answers an error) shows nothing', async () => {
  server.requests.length = 0;
  server.routes.clear();  // the manifest answers 404
  const app = await launch({ args: server.programArgs });
  try {
    await waitForManifestRequest();
    await new Promise((done) => setTimeout(done, 1500));
    assert.equal(await app.page.$('.update-banner'), null);
    assert.equal(await app.page.$eval('.toast', (element) => element.textContent), '');
  } finally {
    await app.stop();
  }
});
