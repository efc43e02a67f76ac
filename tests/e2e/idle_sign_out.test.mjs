// A session left open closes by itself: after the practice's minutes without a key or a click
// the window goes back to the sign-in, and an open dialog keeps what was typed for the same
// person (nobody else finds it). The time is set on "Consultorio y avisos".
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { openAdmin } from './admin_steps.mjs';
import { patient, professional, seededPractice, signInTo, signOut } from './agenda_steps.mjs';
import { DESK, OWNER } from './cast.mjs';
import { clickButton, documentAt, screenshots } from './shell_steps.mjs';

const rules = [{ weekdays: [0, 1, 2, 3, 4, 5, 6], start: '09:00', end: '18:00' }];
const GOMEZ = professional({ id: 'gomez', firstName: 'Laura', lastName: 'Gómez', specialties: ['Clínica'], rules });
const PEREZ = patient({ dni: '30111222', firstName: 'María', lastName: 'Pérez' });

// The core signs idle sessions out within a few seconds of their time.
const A_MINUTE_AND_SOME = 80_000;

let app;
before(async () => {
  ({ app } = await seededPractice({ docs: [GOMEZ, PEREZ], people: [DESK] }));
  await app.page.setViewport({ width: 1280, height: 820 });
});
after(async () => {
  await app?.stop();
});

test('"Cerrar la sesión tras … minutos sin uso" is set on the Consultorio screen', async () => {
  await signInTo(app, OWNER);
  await openAdmin(app, 'Consultorio y avisos', 'Cerrar la sesión tras');
  const minutes = await app.page.$('input[aria-label="Minutos sin uso"]');
  assert.equal(await minutes.evaluate((input) => input.value), '30');
  // (the field is taken by its handle: a refused save scrolls its messages into view)
  const retype = async (text) => {
    await minutes.evaluate((input) => {
      input.focus();
      input.select();
    });
    await app.page.keyboard.type(text);
  };
  await retype('0');
  await clickButton(app, 'Guardar');
  await app.waitForText('El cierre de la sesión va entre 1 y 480 minutos sin uso');
  await retype('1');
  assert.equal(await minutes.evaluate((input) => input.value), '1');
  await clickButton(app, 'Guardar');
  await app.waitForText('Datos guardados.');
  assert.equal((await documentAt(app, 'orgs/local')).data.settings.idleSignOutMinutes, 1);
  await screenshots(app, 'settings-idle-minutes');
  await clickButton(app, 'Agenda');
  await app.page.waitForSelector('.agenda .agenda-toolbar', { timeout: 15_000 });
});

test('an idle session returns to the sign-in and keeps the open dialog for the same person', async () => {
  await clickButton(app, '+ Nuevo turno');
  await app.page.waitForSelector('.modal .patient-search');
  await app.page.type('.modal .patient-search', 'Pére');

  await app.waitForText('¿Quién atiende?', A_MINUTE_AND_SOME);
  await app.waitForText('La sesión de Marta Díaz se cerró por falta de uso. Al volver a entrar sigue todo como estaba.');
  assert.equal(await app.page.$('.frame-keep[data-put-away]') !== null, true);
  assert.equal(await app.page.$eval('.frame-keep', (frame) => getComputedStyle(frame).display), 'none');
  // Nothing of the practice answers the page meanwhile.
  const refused = await app.call('store.query', { spec: { collection: 'orgs/local/patients', filters: [], orders: [] } });
  assert.equal(refused.error?.message, 'Ingresá con tu PIN.');
  await screenshots(app, 'idle-sign-in');

  await signInTo(app, OWNER);
  await app.page.waitForSelector('.modal .patient-search', { visible: true, timeout: 15_000 });
  assert.equal(await app.page.$eval('.modal .patient-search', (input) => input.value), 'Pére');
  await app.page.type('.modal .patient-search', 'z');
  assert.equal(await app.page.$eval('.modal .patient-search', (input) => input.value), 'Pérez');
});

test('another person signing in after the session closed finds nothing of it', async () => {
  await app.waitForText('¿Quién atiende?', A_MINUTE_AND_SOME);
  await signInTo(app, DESK);
  assert.equal(await app.page.$('.modal'), null);
  assert.equal(await app.page.$('[data-put-away]'), null);
  await signOut(app);
});
