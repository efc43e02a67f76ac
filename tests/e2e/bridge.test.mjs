// The bridge between the page and the program: replies, refusals, bad input, the page's
// origin and policy, and the web view's storage.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { launch } from './harness.mjs';

let app;
before(async () => {
  app = await launch();
});
after(async () => {
  await app?.stop();
});

test('open_external refuses javascript: and file: links', async () => {
  for (const url of ['javascript:alert(1)', 'JAVASCRIPT:alert(1)', 'file:///etc/passwd']) {
    assert.deepEqual(await app.call('open_external', { url }), {
      error: { code: 'invalid-argument', message: 'No se puede abrir ese enlace.' },
    });
  }
});

test('bad input gets a clear error reply and the program keeps answering', async () => {
  const notAnObject = {
    error: { code: 'invalid-argument', message: 'Los datos enviados no son un objeto JSON.' },
  };
  assert.deepEqual(await app.call('no_existe', {}), {
    error: {
      code: 'unavailable',
      message: 'Esta función es de la versión web y no está en la versión de escritorio.',
    },
  });
  assert.deepEqual(await app.call('app_version', 5), notAnObject);
  assert.deepEqual(await app.call('app_version', [1, 2]), notAnObject);
  assert.deepEqual(await app.call('app_version', 'texto'), notAnObject);
  assert.deepEqual(await app.call('open_external', { url: 5 }), {
    error: { code: 'invalid-argument', message: 'El dato "url" tiene que ser un texto.' },
  });
  const huge = await app.page.evaluate(async () => {
    try {
      await window.quelvoHost.call('app_version', { relleno: 'x'.repeat(5 * 1024 * 1024) });
      return null;
    } catch (error) {
      return { code: error.code, message: error.message };
    }
  });
  assert.deepEqual(huge, {
    code: 'invalid-argument',
    message: 'Los datos enviados son demasiado grandes.',
  });
  assert.deepEqual(await app.call('app_version'), { ok: '1.0.1' });
});

test('the page stays on its own origin', async () => {
  await app.page.evaluate(() => {
    setTimeout(() => {
      location.href = 'https://example.com/';
    }, 0);
  });
  await new Promise((done) => setTimeout(done, 1000));
  assert.equal(app.page.url(), 'quelvo://app/index.html');
  assert.deepEqual(await app.call('app_version'), { ok: '1.0.1' });
});

test('the page policy blocks inline scripts; its own scripts and styles load', async () => {
  const result = await app.page.evaluate(() => {
    const script = document.createElement('script');
    script.textContent = 'window.inlineRan = true;';
    document.head.append(script);
    const sheets = [...document.styleSheets];
    return {
      inlineRan: window.inlineRan === true,
      origin: self.origin,
      sheetsLoaded: sheets.length > 0 && sheets.every((sheet) => sheet.cssRules.length > 0),
      moduleScripts: document.querySelectorAll('script[type="module"]').length,
    };
  });
  assert.deepEqual(result, {
    inlineRan: false,
    origin: 'quelvo://app',
    sheetsLoaded: true,
    moduleScripts: 1,
  });
});

test('the page policy refuses plugins, a <base> and form submissions', async () => {
  const blocked = await app.page.evaluate(async () => {
    const refused = [];
    const listener = (event) => refused.push(event.effectiveDirective);
    document.addEventListener('securitypolicyviolation', listener);
    const base = document.createElement('base');
    base.href = 'https://example.com/';
    document.head.append(base);
    const baseTaken = document.baseURI.startsWith('https://example.com');
    base.remove();
    const embed = document.createElement('embed');
    embed.src = '/icon.svg';
    embed.type = 'image/svg+xml';
    document.body.append(embed);
    const form = document.createElement('form');
    form.action = '/index.html';
    form.method = 'get';
    form.target = '_self';
    document.body.append(form);
    form.submit();
    await new Promise((done) => setTimeout(done, 500));
    embed.remove();
    form.remove();
    document.removeEventListener('securitypolicyviolation', listener);
    return { baseTaken, refused: [...new Set(refused)].sort() };
  });
  assert.deepEqual(blocked, { baseTaken: false, refused: ['base-uri', 'form-action', 'object-src'] });
  assert.equal(app.page.url(), 'quelvo://app/index.html');
});
