// PINs that hold, private files and the record of who did what, on the real window: a database
// of an earlier version whose PIN records are bare digests converts at start and its people sign
// in as before; five wrong PINs lock a person, "Usuarios" shows it and lifts the lock; the
// "Registro de actividad" lists what happened newest first, filters by person and kind, and
// "Verificar el registro" says the record is whole, and where it was altered once someone has
// changed an entry in the file; every file and folder the program left in its data folder is its
// owner's only.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { readdirSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import { choiceField, choose, clickInRow, openAdmin, rowOf, signIn, signOut, tableRows } from './admin_steps.mjs';
import { launch } from './harness.mjs';
import { launchAgain, seed } from './agenda_steps.mjs';
import { attemptOutcome, choosePerson, clickButton, NO_PROFESSIONAL, ok, pressKeys, screenshots, waitForGone } from './shell_steps.mjs';
import { DESK, OWNER } from './cast.mjs';

const OLD = { id: 'u-anteriorxxxxx', name: 'Elsa Antigua', pin: '8080' };

// The record an earlier version wrote: the SHA-256 of "kx-cod|{id}|{pin}", as it was.
const legacyDigest = (id, pin) => createHash('sha256').update(`kx-cod|${id}|${pin}`).digest('hex');

const sql = (dataDir, statement) =>
  execFileSync('sqlite3', [join(dataDir, 'quelvo.db'), statement], { encoding: 'utf8' }).trim();

let app;
before(async () => {
  // A practice whose owner and one more member have PIN records as an earlier version wrote them.
  const first = await launch();
  try {
    await first.waitForText('Paso 1 de 3');
    await ok(first, 'createPractice', {
      practice: { name: 'Consultorio Norte', phone: '', address: '', email: '' },
      solo: false,
      catalog: false,
      professional: NO_PROFESSIONAL,
    });
    await ok(first, 'createOwner', { fullName: OWNER.name, pin: OWNER.pin });
  } finally {
    await first.stop({ keepData: true });
  }
  const ownerId = sql(first.dataDir, "SELECT substr(path, 7) FROM docs WHERE path LIKE '_auth/%'");
  seed(first.dataDir, [
    { path: `orgs/local/members/${OLD.id}`, data: { email: '', fullName: OLD.name, role: 'SECRETARIA', active: true } },
    { path: `_auth/${OLD.id}`, data: { hash: legacyDigest(OLD.id, OLD.pin) } },
    { path: `_auth/${ownerId}`, data: { hash: legacyDigest(ownerId, OWNER.pin) } },
  ]);
  app = await launchAgain(first);
  await app.waitForText('¿Quién atiende?');
});
after(async () => {
  await app?.stop();
});

test('an earlier version\'s PIN records are converted at start and their people sign in as before', async () => {
  const hashes = sql(app.dataDir, "SELECT json_extract(data, '$.hash') FROM docs WHERE path LIKE '_auth/%'").split('\n');
  assert.equal(hashes.length, 2);
  for (const hash of hashes) assert.match(hash, /^\$argon2id\$v=19\$m=65536,t=3,p=1\$/);
  await signIn(app, { name: OLD.name, pin: OLD.pin });
  await signOut(app);
  await signIn(app, OWNER);
  await ok(app, 'inviteMember', { fullName: DESK.name, pin: DESK.pin, role: DESK.role });
  await signOut(app);
});

test('five wrong PINs lock a person; "Usuarios" shows it and lifts the lock', async () => {
  await choosePerson(app, DESK.name);
  for (let attempt = 1; attempt <= 5; attempt += 1) {
    await pressKeys(app, '9999');
    assert.equal(await attemptOutcome(app), 'PIN incorrecto.');
  }
  await pressKeys(app, DESK.pin);
  assert.match(await attemptOutcome(app), /^Demasiados intentos\. Esperá (29|30) segundos\.$/);
  await clickButton(app, '← Otra persona');

  await signIn(app, OWNER);
  await openAdmin(app, 'Usuarios', 'Agregar persona');
  await app.waitForText('Bloqueado por PIN incorrectos');
  const row = await rowOf(app, DESK.name);
  assert.match(await row.evaluate((r) => r.querySelector('.lock-state').textContent), /^Bloqueado por PIN incorrectos: quedan (29|30) segundos$/);
  await screenshots(app, 'users-locked');
  await clickInRow(app, DESK.name, 'Desbloquear');
  await waitForGone(app, 'Bloqueado por PIN incorrectos');
  await signOut(app);
  await signIn(app, DESK);
  await signOut(app);
  await signIn(app, OWNER);
});

test('"Registro de actividad" lists who did what, newest first, and filters by person and kind', async () => {
  await openAdmin(app, 'Registro de actividad', 'Verificar el registro');
  await app.page.waitForSelector('.activity-table');
  const rows = await tableRows(app, '.activity-table');
  const said = rows.map((row) => `${row.cells[1]}: ${row.cells[2]}`);
  assert.deepEqual(said.slice(0, 6), [
    `${OWNER.name}: Ingresó`,
    `${DESK.name}: Ingresó`,
    `${OWNER.name}: Desbloqueó a una persona`,
    `${OWNER.name}: Ingresó`,
    `${DESK.name}: Intentó ingresar durante un bloqueo`,
    `${DESK.name}: Quedó bloqueado por PIN incorrectos`,
  ]);
  assert.ok(said.includes(`${OWNER.name}: Agregó una persona`), said.join('\n'));
  assert.ok(said.includes(`${OLD.name}: Ingresó`), said.join('\n'));
  assert.match(rows[5].cells[4], /^por 30 segundos$/);

  await choose(await choiceField(app, 'Persona'), DESK.name);
  await choose(await choiceField(app, 'Tipo'), 'Ingresos');
  await clickButton(app, 'Buscar');
  await app.page.waitForFunction(() => document.querySelectorAll('.activity-table tbody tr').length === 7);
  const desk = await tableRows(app, '.activity-table');
  assert.deepEqual(
    desk.map((row) => row.cells[2]),
    ['Ingresó', 'Intentó ingresar durante un bloqueo', 'Quedó bloqueado por PIN incorrectos', ...Array(4).fill('PIN incorrecto al ingresar')],
  );

  await clickButton(app, 'Verificar el registro');
  await app.waitForText('El registro está completo:');
  await screenshots(app, 'activity-log');
});

test('an entry changed in the file is found, with where', async () => {
  const stopped = app;
  await stopped.stop({ keepData: true });
  // Someone with the file and an ordinary tool turns a wrong PIN into a right one.
  const n = Number(sql(stopped.dataDir, "SELECT json_extract(data, '$.n') FROM docs WHERE data LIKE '%signIn.wrongPin%' ORDER BY path DESC LIMIT 1"));
  sql(stopped.dataDir, `UPDATE docs SET data = replace(data, 'signIn.wrongPin', 'signIn.ok') WHERE json_extract(data, '$.n') = ${n} AND path LIKE 'orgs/local/activityLog/%'`);
  app = await launchAgain(stopped);
  await app.waitForText('¿Quién atiende?');
  await signIn(app, OWNER);
  await openAdmin(app, 'Registro de actividad', 'Verificar el registro');
  await clickButton(app, 'Verificar el registro');
  await app.waitForText(`la anotación ${n} no es como se escribió`);
  await screenshots(app, 'activity-log-altered');
});

test('every file and folder in the data folder is its owner\'s only', () => {
  const loose = [];
  const walk = (path) => {
    const info = statSync(path);
    const mode = info.mode & 0o777;
    if (info.isDirectory()) {
      if (mode !== 0o700) loose.push(`${path} ${mode.toString(8)}`);
      for (const name of readdirSync(path)) walk(join(path, name));
    } else if (info.isFile() && (mode & 0o077) !== 0) {
      loose.push(`${path} ${mode.toString(8)}`);
    }
  };
  walk(app.dataDir);
  assert.deepEqual(loose, []);
  assert.ok(readdirSync(join(app.dataDir, 'copias')).length > 0);
});
