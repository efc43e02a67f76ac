// The guided tour on the real window, on what the frame itself draws: the tour button's 30-day
// period per person, the administration tour opening each sub-tab, docking in a narrow window,
// hiding under a dialog, a step whose element never shows, and the closing step's help link.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { launch } from './harness.mjs';
import {
  helpPanel,
  settledScreenshots,
  signIn,
  signOut,
  tourButtonClick,
  tourSettled,
  tourState,
  waitForHelpPanel,
  waitForStep,
  waitForTourEnd,
} from './help_steps.mjs';
import { button, clickButton, practiceWithPeople, SIZES } from './shell_steps.mjs';
import { DESK, OWNER } from './cast.mjs';

const DAY = 86_400_000;

const ADMIN_STEPS = [
  ['Profesionales', 'Administración del consultorio'],
  ['Profesionales', 'Profesionales y horarios'],
  ['Obras sociales', 'Obras sociales'],
  ['Tipos de turno', 'Tipos de turno'],
  ['Usuarios', 'Usuarios y permisos'],
  ['Consultorio y avisos', 'Consultorio y avisos'],
];

let app;
before(async () => {
  app = await launch();
  await practiceWithPeople(app, { owner: OWNER, people: [DESK] });
});
after(async () => {
  await app?.stop();
});

const hasTourButton = () => app.page.$$eval('.tour-button', (found) => found.length === 1);
const currentSubTab = () => app.page.$eval('.subtabs button.current', (b) => b.textContent.trim());
const signedInUid = () => app.page.evaluate(() => sessionStorage.getItem('qv-local-uid'));

async function reloadFrame() {
  await app.page.reload();
  await app.waitForBridge();
  await app.page.waitForSelector('header.topbar', { timeout: 15_000 });
}

async function startAdminTour() {
  await clickButton(app, 'Administración');
  await app.page.waitForSelector('.subtabs');
  await clickButton(app, '▶ Recorrido guiado');
  return waitForStep(app, ADMIN_STEPS[0][1]);
}

function near(actual, expected, what) {
  assert.ok(Math.abs(actual - expected) <= 1, `${what}: ${actual} en vez de ${expected}`);
}

test('the tour button is offered for 30 days from its first offer, to each person apart', async () => {
  await signIn(app, OWNER);
  assert.equal(await hasTourButton(), true);
  const uid = await signedInUid();
  const key = `qv-tour-pref:${uid}`;
  const started = await app.page.evaluate((k) => localStorage.getItem(k), key);
  assert.ok(Math.abs(Date.now() - Date.parse(started)) < 120_000, `inicio guardado: ${started}`);

  // no tour fits "Este equipo"
  await clickButton(app, 'Este equipo');
  await app.page.waitForFunction(() => !document.querySelector('.tour-button'));
  await clickButton(app, 'Agenda');
  await app.page.waitForSelector('.tour-button');

  const startedAgo = (days) =>
    app.page.evaluate((k, at) => localStorage.setItem(k, new Date(at).toISOString()), key, Date.now() - days * DAY);
  await startedAgo(29);
  await reloadFrame();
  assert.equal(await hasTourButton(), true, '29 días');
  await startedAgo(30);
  await reloadFrame();
  assert.equal(await hasTourButton(), false, '30 días');
  await clickButton(app, 'Administración');
  await app.page.waitForSelector('.subtabs');
  assert.equal(await hasTourButton(), false, 'tampoco en Administración');

  // the other person's period is their own
  await signOut(app);
  await signIn(app, DESK);
  assert.equal(await hasTourButton(), true);
  await signOut(app);
  await signIn(app, OWNER);
  await app.page.evaluate((k) => localStorage.removeItem(k), key);
  await reloadFrame();
  assert.equal(await hasTourButton(), true);
});

test('the administration tour opens each sub-tab in turn and its closing link opens the help', async () => {
  let state = await startAdminTour();
  assert.equal(state.counter, '1 de 7');
  assert.deepEqual(state.buttons, ['Siguiente']);
  assert.equal(state.focused, 'Siguiente');
  assert.equal(state.outlined, true);
  const subtabs = await app.page.$eval('.subtabs', (row) => row.getBoundingClientRect().toJSON());
  near(state.shade.left, subtabs.left - 6, 'sombra a la izquierda');
  near(state.shade.width, subtabs.width + 12, 'ancho de la sombra');
  near(state.popup.top, subtabs.bottom + 14, 'el cartel va debajo');
  await settledScreenshots(app, 'help-tour-admin', tourSettled);

  for (const [position, [tab, title]] of ADMIN_STEPS.entries()) {
    if (position > 0) {
      await tourButtonClick(app, 'Siguiente');
      state = await waitForStep(app, title);
    }
    assert.equal(state.counter, `${position + 1} de 7`);
    assert.equal(await currentSubTab(), tab, title);
  }
  const body = await app.page.$eval('.admin-body', (element) => element.getBoundingClientRect().toJSON());
  near(state.shade.top, body.top - 6, 'la sombra rodea el cuerpo');

  // "Atrás" goes back a step and opens that step's sub-tab again
  await tourButtonClick(app, 'Atrás');
  await waitForStep(app, 'Usuarios y permisos');
  assert.equal(await currentSubTab(), 'Usuarios');
  await tourButtonClick(app, 'Siguiente');
  await waitForStep(app, 'Consultorio y avisos');
  await tourButtonClick(app, 'Siguiente');
  state = await waitForStep(app, 'Listo');
  assert.equal(state.counter, '7 de 7');
  assert.deepEqual(state.buttons, ['Atrás', 'Terminar']);
  assert.equal(
    state.text,
    'Volvés a ver este recorrido cuando quieras con el botón ▶ Recorrido guiado.' +
      '¿Dudas? En ❓ Ayuda (arriba a la derecha) tenés preguntas frecuentes y un manual corto.',
  );
  assert.equal(state.outlined, false);
  await settledScreenshots(app, 'help-tour-closing', tourSettled);

  await app.page.click('.tour-popup [data-open-help]');
  await waitForHelpPanel(app);
  await waitForTourEnd(app);
  assert.equal((await helpPanel(app)).current, 'Preguntas frecuentes (28)');
  await app.page.keyboard.press('Escape');
  await waitForHelpPanel(app, false);
});

test('in a 600-pixel-wide window the popup is docked across the bottom', async () => {
  await app.page.setViewport({ width: 600, height: 640 });
  try {
    await app.page.waitForFunction(() => innerWidth === 600);
    const state = await startAdminTour();
    assert.equal(state.docked, true);
    near(state.popup.left, 12, 'margen izquierdo');
    near(state.popup.right, state.view.width - 12, 'margen derecho');
    near(state.popup.bottom, state.view.height - 12, 'margen de abajo');
    await app.page.waitForFunction(tourSettled);
    await app.screenshot('help-tour-docked-600x640');
    await tourButtonClick(app, 'Siguiente');
    assert.equal((await waitForStep(app, 'Profesionales y horarios')).docked, true);
    await app.page.keyboard.press('Escape');
    await waitForTourEnd(app);
  } finally {
    await app.page.setViewport(SIZES[0]);
  }
});

test('a dialog opened during a tour hides it, and Escape closes the dialog first', async () => {
  await startAdminTour();
  await clickButton(app, 'Mi PIN');
  await app.waitForText('Cambiar mi PIN');
  await app.page.waitForFunction(() => getComputedStyle(document.querySelector('.tour-popup')).display === 'none');
  assert.equal((await tourState(app)).hidden, true);

  await app.page.keyboard.press('Escape');
  await app.page.waitForFunction(() => !document.querySelector('.modal'));
  await app.page.waitForFunction(() => getComputedStyle(document.querySelector('.tour-popup')).display !== 'none');
  const state = await tourState(app);
  assert.equal(state.title, 'Administración del consultorio');
  assert.equal(state.hidden, false);

  await app.page.keyboard.press('Escape');
  await waitForTourEnd(app);
  await clickButton(app, 'Agenda');
});

test('a step whose element never shows comes after 2.5 s, centred, with the whole window dimmed', async () => {
  await signOut(app);
  await signIn(app, DESK);
  await clickButton(app, '▶ Recorrido guiado');
  let state = await waitForStep(app, 'Bienvenido a Quelvo 👋');
  assert.equal(state.counter, '1 de 10');
  assert.deepEqual(state.buttons, ['Empezar']);
  assert.equal(state.text, 'Te mostramos en 2 minutos cómo se trabaja con la agenda. Podés salir cuando quieras con ✕.');

  // On an agenda without appointments the card step has nothing to point at.
  await tourButtonClick(app, 'Empezar');
  await waitForStep(app, 'El día de trabajo', 20_000);
  await tourButtonClick(app, 'Siguiente');
  await waitForStep(app, 'Una columna por profesional', 20_000);
  await tourButtonClick(app, 'Siguiente');
  const asked = Date.now();
  await app.page.waitForFunction(() => document.querySelector('.tour-popup')?.textContent.includes('…'));
  state = await waitForStep(app, 'Tocá un turno', 20_000);
  const waited = Date.now() - asked;
  assert.ok(waited >= 2400, `apareció a los ${waited} ms`);
  assert.equal(state.counter, '4 de 10');
  assert.equal(state.outlined, false);
  assert.equal(state.shade.width, 0);
  near(state.shade.left, state.view.width / 2, 'sombra en el centro');
  near(state.shade.top, state.view.height / 2, 'sombra en el centro');
  near(state.popup.left + state.popup.width / 2, state.view.width / 2, 'cartel centrado');
  near(state.popup.top + state.popup.height / 2, state.view.height / 2, 'cartel centrado');
  // everything, the top bar included, lies under the dimmed shadow
  const dimmed = await app.page.evaluate(() => getComputedStyle(document.querySelector('.tour-shade')).boxShadow);
  assert.match(dimmed, /rgba\(15, 23, 42, 0\.55\)/);
  await settledScreenshots(app, 'help-tour-centred', tourSettled);

  // "Siguiente" moves on even with no card to open
  await tourButtonClick(app, 'Siguiente');
  await waitForStep(app, 'Todo el turno en un lugar', 20_000);
  await app.page.click('.tour-popup [aria-label="Cerrar el recorrido"]');
  await waitForTourEnd(app);
  assert.ok(await button(app, '▶ Recorrido guiado'));
});
