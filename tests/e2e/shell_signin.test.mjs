// Signing in and out on the real window: the person picker, the keypad by mouse and by keyboard,
// the lock after five wrong PINs, what each role sees, and changing one's own PIN.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { launch } from './harness.mjs';
import {
  attemptOutcome,
  choosePerson,
  clickButton,
  errorLine,
  fill,
  ok,
  practiceWithPeople,
  pressKeys,
  screenshots,
  topBar,
  waitForFrame,
} from './shell_steps.mjs';
import { DESK, OWNER } from './cast.mjs';

const LOCKED = { name: 'Lucía Sosa', pin: '3333', role: 'SECRETARIA' };
const ADMIN = { name: 'Carlos Vega', pin: '4444', role: 'ADMIN' };

let app;
before(async () => {
  app = await launch();
  await practiceWithPeople(app, { owner: OWNER, people: [DESK, LOCKED, ADMIN] });
});
after(async () => {
  await app?.stop();
});

async function signOut() {
  await clickButton(app, 'Cambiar de persona');
  await app.waitForText('¿Quién atiende?');
}

test('the picker lists the owner first as "Dueño", then the others by name', async () => {
  const people = await app.page.$$eval('button.person', (buttons) =>
    buttons.map((b) => [b.querySelector('.person-name').textContent, b.querySelector('.small').textContent]),
  );
  assert.deepEqual(people, [
    ['Marta Díaz', 'Dueño'],
    ['Carlos Vega', 'Administración'],
    ['Lucía Sosa', 'Secretaría'],
    ['Sofía Ruiz', 'Secretaría'],
  ]);
  assert.match(await app.text(), /Consultorio Norte/);
  await screenshots(app, 'shell-signin-picker');
});

test('the owner signs in with the on-screen keys and "Cambiar de persona" leads back', async () => {
  await choosePerson(app, OWNER.name);
  assert.match(await app.text(), /Hola, Marta Díaz\. Tu PIN:/);
  await screenshots(app, 'shell-signin-pin');
  await pressKeys(app, OWNER.pin);
  await waitForFrame(app);
  const bar = await topBar(app);
  assert.equal(bar.person, 'Marta Díaz · Administración');
  assert.deepEqual(bar.tabs, ['Agenda', 'Administración', 'Este equipo', 'Pacientes', 'Informes']);

  await clickButton(app, 'Administración');
  await app.page.waitForSelector('.subtabs');
  await clickButton(app, 'Usuarios');
  await screenshots(app, 'shell-frame-admin');
  await clickButton(app, 'Agenda');
  await clickButton(app, 'Administración');
  const current = await app.page.$eval('.subtabs button.current', (b) => b.textContent);
  assert.equal(current, 'Profesionales');

  // a reload of the page keeps the person this window signed in, on a fresh frame
  await app.page.reload();
  await app.waitForBridge();
  await waitForFrame(app);
  assert.equal((await topBar(app)).person, 'Marta Díaz · Administración');

  await signOut();
  assert.equal(await app.page.$('header.topbar'), null);
});

test('front desk signs in with the keyboard and sees the agenda, the patients and the reports', async () => {
  await choosePerson(app, DESK.name);
  await app.page.keyboard.type(DESK.pin);
  await waitForFrame(app);
  const bar = await topBar(app);
  assert.deepEqual(bar.tabs, ['Agenda', 'Pacientes', 'Lista de espera', 'Ausencias', 'Informes']);
  assert.equal(bar.person, 'Sofía Ruiz · Secretaría');
  assert.match(bar.text, /Cambiar de persona/);
  await screenshots(app, 'shell-frame-desk');
  await signOut();
});

test('five wrong PINs in a row lock the person', async () => {
  await choosePerson(app, LOCKED.name);
  for (let attempt = 1; attempt <= 5; attempt += 1) {
    await pressKeys(app, '9999');
    assert.equal(await attemptOutcome(app), 'PIN incorrecto.', `intento ${attempt}`);
  }
  await pressKeys(app, LOCKED.pin);
  const locked = await attemptOutcome(app);
  assert.match(locked, /^Demasiados intentos\. Esperá (30|29|28) segundos\.$/);
  await screenshots(app, 'shell-signin-locked');
  // the wait counts down on screen
  const first = Number(/(\d+) segundos/.exec(locked)[1]);
  await app.page.waitForFunction(
    (from) => {
      const shown = /Esperá (\d+) segundos?\./.exec(document.querySelector('.pin-error')?.textContent ?? '');
      return shown !== null && Number(shown[1]) <= from - 2;
    },
    { timeout: 10_000 },
    first,
  );

  // the lock is this person's alone
  await clickButton(app, '← Otra persona');
  await choosePerson(app, ADMIN.name);
  await app.page.keyboard.type(ADMIN.pin);
  await waitForFrame(app);
  await signOut();
});

test('"Mi PIN" refuses a mismatch and a wrong current PIN, then changes it', async () => {
  await choosePerson(app, ADMIN.name);
  await pressKeys(app, ADMIN.pin);
  await waitForFrame(app);

  await clickButton(app, 'Mi PIN');
  await app.waitForText('Cambiar mi PIN');
  await fill(app, 'PIN actual', ADMIN.pin);
  await fill(app, 'PIN nuevo', '5555');
  await fill(app, 'Repetilo', '5556');
  await clickButton(app, 'Guardar');
  assert.equal(await errorLine(app, '.modal .error'), 'Los dos PIN nuevos no coinciden.');

  await fill(app, 'PIN actual', '0000');
  await fill(app, 'Repetilo', '5555');
  await clickButton(app, 'Guardar');
  await app.waitForText('El PIN actual no es correcto.');
  assert.match(await app.text(), /Cambiar mi PIN/);
  await screenshots(app, 'shell-my-pin');

  await fill(app, 'PIN actual', ADMIN.pin);
  await clickButton(app, 'Guardar');
  await app.waitForText('Listo, tu PIN cambió.');
  assert.equal(await app.page.$('.modal'), null);

  await signOut();
  await choosePerson(app, ADMIN.name);
  await pressKeys(app, ADMIN.pin);
  assert.equal(await attemptOutcome(app), 'PIN incorrecto.');
  await app.page.keyboard.type('5555');
  await waitForFrame(app);
  await ok(app, 'endSession');
  await app.waitForText('¿Quién atiende?');
});

test('"¿Te olvidaste el PIN?" tells a person who can set a new one', async () => {
  await choosePerson(app, DESK.name);
  await clickButton(app, '¿Te olvidaste el PIN?');
  await app.waitForText('Me olvidé el PIN');
  assert.match(
    await app.text('.modal'),
    /Pedile al dueño \(o a Administración\) que te ponga un PIN nuevo: Administración › Usuarios › botón PIN en tu fila\./,
  );
  await app.page.keyboard.press('Escape');
  await app.page.waitForFunction(() => !document.querySelector('.modal'));
  await clickButton(app, '← Otra persona');
  await app.waitForText('¿Quién atiende?');
});
