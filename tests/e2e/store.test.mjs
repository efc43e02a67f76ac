// The store's reads through the bridge: a live subscription delivers its first snapshot as a
// push, and a page that reloads loses its subscriptions.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { launch, listCommands } from './harness.mjs';

// Until the store and boot rows exist these tests say so instead of failing.
const needed = ['boot', 'store.get', 'store.watch', 'store.unwatch'];
const commands = await listCommands();
const absent = needed.filter((name) => !commands.includes(name));
const skip = absent.length ? `the command table lacks ${absent.join(', ')}` : false;

let app;
before(async () => {
  if (skip) return;
  app = await launch();
  assert.ok('ok' in (await app.call('boot', {})));
});
after(async () => {
  await app?.stop();
});

// Subscribes from inside the page with an id the interface itself never uses and waits for
// the first push of that id.
function firstDelivery(id, target) {
  return app.page.evaluate(
    (watchId, watchTarget) =>
      new Promise((resolve, reject) => {
        const stop = window.quelvoHost.on('watch', (push) => {
          if (push.id !== watchId) return;
          stop();
          resolve(push.snapshot);
        });
        window.quelvoHost.call('store.watch', { id: watchId, target: watchTarget }).catch(reject);
        setTimeout(() => reject(new Error('sin entrega')), 10_000);
      }),
    id,
    target,
  );
}

test('store.watch delivers a snapshot of a document and of a query', { skip }, async () => {
  assert.deepEqual(await firstDelivery(900001, { path: 'orgs/sin-datos' }), {
    id: 'sin-datos',
    path: 'orgs/sin-datos',
    exists: false,
    data: null,
  });
  assert.deepEqual(
    await firstDelivery(900002, {
      spec: { collection: 'orgs/sin-datos/patients', filters: [], orders: [] },
    }),
    { docs: [] },
  );
  assert.deepEqual(await app.call('store.unwatch', { id: 900002 }), { ok: null });
});

test('a reload ends the page subscriptions', { skip }, async () => {
  await firstDelivery(900003, { path: 'orgs/sin-datos' });
  await app.page.reload();
  await app.waitForBridge();
  assert.deepEqual(await app.call('store.unwatch', { id: 900003 }), {
    error: {
      code: 'invalid-argument',
      message: 'No hay ninguna suscripción con el número 900003.',
    },
  });
});
