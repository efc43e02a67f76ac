// Two real windows on one PostgreSQL server (quelvo --server): the practice set up in the
// first, the second signs in with the same person and PIN, sees "Base de datos" connected, and a
// person added in the first shows on the second's open list. Then the server stops: the banner
// appears on the second and a write is refused with the message; the server comes back, the
// banner goes by itself, writing works again and the first window catches up by itself. Last, a
// copy restored in the first window sends the second back to its sign-in by itself, on the
// restored people. Needs a server named by libpq's
// environment (scripts/test.sh runs it inside pg_virtualenv); skipped without one. A window
// started while the server is down says it is retrying and opens by itself once it answers, and
// one connected by an earlier version asks once to accept the server's certificate; "Probar"
// shows the certificate's fingerprint before "Conectar" keeps it.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';

import { openAdmin } from './admin_steps.mjs';
import { answerFileDialog, pressForDialog } from './file_dialogs.mjs';
import { DESK, OWNER } from './cast.mjs';
import {
  freshFolder,
  launch,
  makeServerCertificate,
  practiceServerCertificate,
  serverArgs,
  showPracticeCertificate,
  showServerCertificate,
} from './harness.mjs';
import { choosePerson, clickButton, fill, ok, practiceWithPeople, screenshots, waitForFrame } from './shell_steps.mjs';

const { PGHOST, PGPORT = '5432', PGVERSION = '15' } = process.env;
const DATABASE = 'quelvo_e2e';
const NO_SERVER = 'No hay conexión con el servidor del consultorio; no se guardó nada.';

function sql(command) {
  execFileSync('psql', ['-q', '-d', 'postgres', '-c', command], { stdio: 'ignore' });
}

function cluster(action) {
  execFileSync('pg_ctlcluster', [PGVERSION, 'regress', action, ...(action === 'stop' ? ['-m', 'fast'] : [])]);
}

async function signIn(app, name, pin) {
  await app.waitForText('¿Quién atiende?');
  await choosePerson(app, name);
  await app.page.keyboard.type(pin);
  await waitForFrame(app);
}

test('two windows on one server', { skip: !PGHOST && 'sin servidor PostgreSQL (PGHOST no está definido)' }, async () => {
  sql(`DROP DATABASE IF EXISTS ${DATABASE} WITH (FORCE)`);
  sql(`CREATE DATABASE ${DATABASE}`);
  const server = serverArgs('--server', DATABASE);
  const first = await launch({ args: server });
  let second;
  try {
    await practiceWithPeople(first, {
      owner: OWNER,
      people: [DESK],
    });
    await signIn(first, OWNER.name, OWNER.pin);
    await openAdmin(first, 'Usuarios', 'Agregar persona');

    second = await launch({ args: server });
    await signIn(second, OWNER.name, OWNER.pin);
    await clickButton(second, 'Este equipo');
    await second.waitForText(`Servidor del consultorio: ${PGHOST}:${PGPORT}/${DATABASE}`);
    await second.waitForText('Conectado');
    await screenshots(second, 'server-este-equipo');

    // A person added on the first computer shows on the second's open list.
    await openAdmin(second, 'Usuarios', 'Agregar persona');
    await ok(first, 'inviteMember', { fullName: 'Lucía Paz', pin: '4444', role: 'SECRETARIA' });
    await second.waitForText('Lucía Paz', 5_000);

    cluster('stop');
    try {
      await second.waitForText('Sin conexión con el servidor del consultorio', 15_000);
      await screenshots(second, 'server-sin-conexion');
      const refused = await second.call('inviteMember', { fullName: 'Pedro Gómez', pin: '3333', role: 'SECRETARIA' });
      assert.equal(refused.error?.message, NO_SERVER);
    } finally {
      cluster('start');
    }
    await second.page.waitForFunction(() => !document.querySelector('.server-banner'), { timeout: 20_000 });
    await ok(second, 'inviteMember', { fullName: 'Pedro Gómez', pin: '3333', role: 'SECRETARIA' });
    // The first computer lost its connection too: it reconnects and catches up by itself.
    await first.waitForText('Pedro Gómez', 20_000);

    // A copy of the practice as it is now; someone added after it goes with the restore.
    const copy = join(first.scratch, 'copia-del-servidor.db');
    // (saved from "Este equipo": a file reaches the program only through its own dialog)
    await clickButton(first, 'Este equipo');
    const saving = answerFileDialog('Guardar como', copy);
    await pressForDialog(first, '💾 Guardar una copia…');
    await saving;
    await first.waitForText('Copia guardada.');
    await ok(first, 'inviteMember', { fullName: 'Marta Sol', pin: '5555', role: 'SECRETARIA' });
    await second.waitForText('Marta Sol', 5_000);

    await second.page.evaluate(() => {
      window.beforeRestore = true;
    });
    await clickButton(first, 'Este equipo');
    const opening = answerFileDialog('Abrir', copy);
    await pressForDialog(first, 'Restaurar desde un archivo…');
    await opening;
    await first.page.waitForSelector('.modal button.danger-fill', { timeout: 15_000 });
    assert.match(await first.text('.modal'), /Todas las computadoras del consultorio vuelven a la pantalla de ingreso\./);
    await first.click('.modal button.danger-fill');
    await first.waitForText('¿Quién atiende?', 30_000);
    const kept = readdirSync(join(first.dataDir, 'copias')).filter((name) => name.startsWith('antes-de-restaurar-'));
    assert.equal(kept.length, 1, kept.join());
    // The window that restored comes back to a working sign-in too, on the restored people.
    await first.waitForText('Pedro Gómez', 20_000);
    assert.doesNotMatch(await first.text(), /Los datos todavía no están abiertos|Marta Sol/);
    await screenshots(first, 'server-restauro-aca');

    // The second window goes back to its sign-in by itself, with the restored people.
    // (a page that reloaded has lost the mark set on it before)
    await second.page.waitForFunction(
      () => !window.beforeRestore && document.body.innerText.includes('¿Quién atiende?'),
      { timeout: 20_000 },
    );
    await second.waitForBridge();
    await second.waitForText('Pedro Gómez');
    assert.doesNotMatch(await second.text(), /Marta Sol/);
    assert.equal((await ok(second, 'boot', { uid: 'cualquiera' })).user, null);
    await screenshots(second, 'server-restaurada');
    await signIn(second, OWNER.name, OWNER.pin);
    await signIn(first, OWNER.name, OWNER.pin);
  } finally {
    await second?.stop();
    await first.stop();
  }
});

test('a window started while the server is down opens by itself once it answers', { skip: !PGHOST && 'sin servidor PostgreSQL (PGHOST no está definido)' }, async () => {
  const waiting = 'quelvo_e2e_espera';
  sql(`DROP DATABASE IF EXISTS ${waiting} WITH (FORCE)`);
  sql(`CREATE DATABASE ${waiting}`);
  const server = serverArgs('--server', waiting);
  cluster('stop');
  let app;
  try {
    app = await launch({ args: server });
    await app.waitForText('Sin conexión con el servidor del consultorio, reintentando…', 15_000);
    await screenshots(app, 'server-espera');
  } finally {
    cluster('start');
  }
  try {
    // Nobody reopens it: the empty practice's first-run setup comes up by itself.
    await app.page.waitForFunction(() => !document.body.textContent.includes('reintentando'), { timeout: 20_000 });
    await app.page.waitForFunction(() => document.querySelector('.center-screen, .setup, form, button') !== null);
    const boots = await app.call('db_info', {});
    assert.equal(boots.ok?.server?.connected, true);
  } finally {
    await app.stop();
  }
});

// A computer an earlier version connected to the server, which verified nothing: at start it
// shows the fingerprint of the certificate the server presents, as openssl prints it on the
// server, and connects only once it is accepted; from then on it opens verified, as before.
test('a computer connected before asks once to accept the server certificate', { skip: !PGHOST && 'sin servidor PostgreSQL (PGHOST no está definido)' }, async () => {
  const database = 'quelvo_e2e_aceptar';
  sql(`DROP DATABASE IF EXISTS ${database} WITH (FORCE)`);
  sql(`CREATE DATABASE ${database}`);
  const certificate = practiceServerCertificate();
  const printed = execFileSync('openssl', ['x509', '-noout', '-fingerprint', '-sha256', '-in', certificate], { encoding: 'utf8' });
  const fingerprint = printed.trim().split('=')[1];
  const dataDir = join(freshFolder(), 'datos');
  mkdirSync(dataDir, { recursive: true });
  const { PGUSER = '', PGPASSWORD = '' } = process.env;
  writeFileSync(
    join(dataDir, 'servidor.json'),
    JSON.stringify({ host: PGHOST, port: Number(PGPORT), database, user: PGUSER, password: PGPASSWORD }),
    { mode: 0o600 },
  );

  let app = await launch({ dataDir });
  try {
    await app.waitForText('Verificar el servidor del consultorio');
    await app.waitForText(fingerprint);
    await screenshots(app, 'server-aceptar-certificado');
    // What "Es la misma: aceptarla" asks before it starts the program again.
    await ok(app, 'db_server_accept', { fingerprint });
  } finally {
    await app.stop({ keepData: true });
  }
  const kept = JSON.parse(readFileSync(join(dataDir, 'servidor.json'), 'utf8'));
  assert.equal(kept.fingerprint, fingerprint);
  assert.equal(readFileSync(join(dataDir, 'servidor.pem'), 'utf8'), kept.certificate);

  app = await launch({ dataDir });
  try {
    // Connected and verified: the empty practice's first setup, no question asked again.
    await app.waitForText('Paso 1 de 3', 20_000).catch(async () => {
      assert.fail(`no abrió el servidor: ${await app.page.evaluate(() => document.body.innerText)}`);
    });
  } finally {
    await app.stop({ keepData: true });
  }

  // The server's certificate replaced (or another machine in its place): refused, saying so;
  // the new one is accepted only once its fingerprint is compared.
  const replaced = makeServerCertificate();
  showServerCertificate(replaced);
  try {
    const newPrinted = execFileSync('openssl', ['x509', '-noout', '-fingerprint', '-sha256', '-in', replaced.certificate], { encoding: 'utf8' });
    const newFingerprint = newPrinted.trim().split('=')[1];
    app = await launch({ dataDir });
    try {
      await app.waitForText('Quelvo no se conectó al servidor del consultorio', 20_000);
      await app.waitForText('El servidor no es el que se configuró');
      await screenshots(app, 'server-otro-certificado');
      await clickButton(app, 'Comparar la huella del certificado nuevo');
      await app.waitForText('muestra un certificado distinto del que esta computadora aceptó');
      await app.waitForText(newFingerprint);
      await ok(app, 'db_server_accept', { fingerprint: newFingerprint });
    } finally {
      await app.stop({ keepData: true });
    }
    assert.equal(JSON.parse(readFileSync(join(dataDir, 'servidor.json'), 'utf8')).fingerprint, newFingerprint);
  } finally {
    showPracticeCertificate();
  }
});

// "Conectar a un servidor…" on a computer of its own: "Conectar" waits for "Probar", which shows
// the fingerprint of the certificate the server presents, as openssl prints it on the server.
test('"Probar" shows the server certificate fingerprint before anything is kept', { skip: !PGHOST && 'sin servidor PostgreSQL (PGHOST no está definido)' }, async () => {
  const database = 'quelvo_e2e_probar';
  sql(`DROP DATABASE IF EXISTS ${database} WITH (FORCE)`);
  sql(`CREATE DATABASE ${database}`);
  const printed = execFileSync('openssl', ['x509', '-noout', '-fingerprint', '-sha256', '-in', practiceServerCertificate()], { encoding: 'utf8' });
  const fingerprint = printed.trim().split('=')[1];
  const { PGUSER = '', PGPASSWORD = '' } = process.env;
  const app = await launch();
  try {
    await practiceWithPeople(app, { owner: OWNER, people: [DESK] });
    await signIn(app, OWNER.name, OWNER.pin);
    await clickButton(app, 'Este equipo');
    await clickButton(app, 'Conectar a un servidor…');
    await fill(app, 'Servidor (nombre o dirección)', PGHOST);
    await fill(app, 'Puerto', PGPORT);
    await fill(app, 'Base de datos', database);
    await fill(app, 'Usuario', PGUSER);
    await fill(app, 'Contraseña', PGPASSWORD);
    const connectDisabled = () =>
      app.page.evaluate(() => [...document.querySelectorAll('button')].find((b) => b.textContent.trim() === 'Conectar')?.disabled);
    assert.equal(await connectDisabled(), true);
    await clickButton(app, 'Probar');
    await app.waitForText('Conexión correcta. El servidor todavía no tiene datos de un consultorio.');
    await app.waitForText(fingerprint);
    assert.equal(await connectDisabled(), false);
    await screenshots(app, 'server-probar-huella');
    // What "Conectar" asks before it starts the program again.
    await ok(app, 'db_server_connect', { host: PGHOST, port: Number(PGPORT), database, user: PGUSER, password: PGPASSWORD, fingerprint });
    assert.equal(JSON.parse(readFileSync(join(app.dataDir, 'servidor.json'), 'utf8')).fingerprint, fingerprint);
  } finally {
    await app.stop();
  }
});
