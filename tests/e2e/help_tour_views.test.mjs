// The guided tours as a new person takes them, pressing the popup's buttons with the mouse: the
// front desk's at the smallest window (1024×640), where every step must show and frame its own
// element, and the tours of a professional ("medico") and of a practice working alone ("solo"),
// each from its first step to "Terminar".
import assert from 'node:assert/strict';
import { after, test } from 'node:test';
import { DESK, DOCTOR } from './cast.mjs';
import { practiceDate } from './clock.mjs';

import { appointment, patient, practiceField, professional, seededPractice, signInTo } from './agenda_steps.mjs';
import { tourState, waitForStep, waitForTourEnd } from './help_steps.mjs';
import { clickButton } from './shell_steps.mjs';


const GOMEZ = professional({ id: 'gomez', firstName: 'Laura', lastName: 'Gómez', specialties: ['Kinesiología'], color: '#2563eb', rules: [{ start: '08:00', end: '13:00' }] });
const ALVAREZ = professional({ id: 'alvarez', firstName: 'Martín', lastName: 'Álvarez', specialties: ['Clínica médica'], color: '#d97706', rules: [{ start: '09:00', end: '12:00' }] });
const PEREZ = patient({ dni: '30111222', firstName: 'María', lastName: 'Pérez', phone: '+5491122223333' });
const LOPEZ = patient({ dni: '28444555', firstName: 'Juan Carlos', lastName: 'López', phone: '+5491144445555' });
const SOSA = patient({ dni: '33666777', firstName: 'Lucía', lastName: 'Sosa' });

const TODAY = practiceDate();
const docs = [
  GOMEZ,
  ALVAREZ,
  PEREZ,
  LOPEZ,
  SOSA,
  ...appointment({ id: 'reservado', pro: GOMEZ, pat: SOSA, date: TODAY, start: '09:00' }),
  ...appointment({ id: 'confirmado', pro: GOMEZ, pat: LOPEZ, date: TODAY, start: '09:30', status: 'CONFIRMADO' }),
  ...appointment({ id: 'en-sala', pro: GOMEZ, pat: PEREZ, date: TODAY, start: '10:00', status: 'EN_SALA', arrivedAt: Date.now() - 5 * 60_000 }),
  ...appointment({ id: 'alvarez-1', pro: ALVAREZ, pat: SOSA, date: TODAY, start: '11:00' }),
];

const running = [];
after(async () => {
  for (const app of running) await app.stop();
});

async function practice({ solo = false } = {}) {
  const { app } = await seededPractice({
    docs,
    people: [DESK, DOCTOR],
    extraSql: solo ? practiceField('settings.soloProfesional', true) : '',
  });
  running.push(app);
  return app;
}

// The element a selector names, as the window draws it.
function boxOf(app, selector) {
  return app.page.$eval(selector, (element) => element.getBoundingClientRect().toJSON());
}

// The tour frames `selector`: the shade is its box grown by 6 pixels, all of it inside the window,
// and the popup does not cover it.
async function frames(app, selector, what) {
  const [state, box] = await Promise.all([tourState(app), boxOf(app, selector)]);
  assert.equal(state.outlined, true, what);
  for (const [side, grown] of [['left', -6], ['top', -6], ['width', 12], ['height', 12]]) {
    assert.ok(Math.abs(state.shade[side] - (box[side] + grown)) <= 1, `${what}: ${side} ${state.shade[side]} y ${box[side]}`);
  }
  assert.ok(box.top >= 0 && box.bottom <= state.view.height, `${what}: fuera de la ventana (${box.top}–${box.bottom})`);
  const overlap = Math.min(box.bottom, state.popup.bottom) - Math.max(box.top, state.popup.top);
  const side = Math.min(box.right, state.popup.right) - Math.max(box.left, state.popup.left);
  assert.ok(overlap <= 0 || side <= 0, `${what}: el recuadro del recorrido tapa lo que explica`);
  return state;
}

// Presses the popup's button with the mouse, as a person does.
async function press(app, label) {
  const button = await app.page.waitForFunction(
    (text) => [...document.querySelectorAll('.tour-popup .tour-foot button')].find((b) => b.textContent === text),
    { timeout: 15_000 },
    label,
  );
  await button.asElement().click();
}

async function step(app, label, title, counter) {
  await press(app, label);
  const state = await waitForStep(app, title);
  assert.equal(state.counter, counter, title);
  return state;
}

test('the front-desk tour at 1024×640 shows and frames every step', async () => {
  const app = await practice();
  await app.page.setViewport({ width: 1024, height: 640 });
  await signInTo(app, DESK);
  await app.page.click('.tour-button');
  await waitForStep(app, 'Bienvenido a Quelvo 👋');
  await step(app, 'Empezar', 'El día de trabajo', '2 de 10');
  await frames(app, '.date-nav', 'días');
  await step(app, 'Siguiente', 'Una columna por profesional', '3 de 10');
  await frames(app, '.col-head', 'columna');
  await step(app, 'Siguiente', 'Tocá un turno', '4 de 10');
  await frames(app, '.appt.st-EN_SALA', 'tarjeta');
  await app.screenshot('tour-desk-card-1024x640');
  await step(app, 'Siguiente', 'Todo el turno en un lugar', '5 de 10');
  await app.screenshot('tour-desk-detail-1024x640');
  await frames(app, '[data-tour="detalle"]', 'detalle');
  await step(app, 'Siguiente', 'Avisos al paciente', '6 de 10');
  await frames(app, '[data-tour="avisos"]', 'avisos');
  await step(app, 'Siguiente', 'Sala de espera', '7 de 10');
  await frames(app, '[data-tour="sala"]', 'sala');
  await step(app, 'Siguiente', 'Dar un turno', '8 de 10');
  await frames(app, '[data-tour="nuevo-turno"]', 'nuevo turno');
  await step(app, 'Siguiente', 'El día de un vistazo', '9 de 10');
  await frames(app, '[data-tour="resumen"]', 'resumen');
  await step(app, 'Siguiente', 'Listo', '10 de 10');
  await press(app, 'Terminar');
  await waitForTourEnd(app);
});

test('the professional\'s tour ("medico") from its first step to "Terminar"', async () => {
  const app = running[0];
  await app.page.setViewport({ width: 1280, height: 820 });
  await clickButton(app, 'Cambiar de persona');
  await app.waitForText('¿Quién atiende?');
  await signInTo(app, DOCTOR);
  await app.page.click('.tour-button');
  let state = await waitForStep(app, 'La agenda de cada profesional');
  assert.equal(state.counter, '1 de 5');
  await frames(app, '.col-head', 'columna propia');
  assert.equal(await app.page.$$eval('.col-head', (heads) => heads.length), 1);
  await step(app, 'Siguiente', 'Sus pacientes del día', '2 de 5');
  await frames(app, '.appt.st-EN_SALA', 'tarjeta');
  await step(app, 'Siguiente', 'Hacer pasar y finalizar', '3 de 5');
  await frames(app, '[data-tour="detalle"]', 'detalle');
  await step(app, 'Siguiente', 'Los próximos días', '4 de 5');
  await frames(app, '.date-nav', 'días');
  state = await step(app, 'Siguiente', 'Listo', '5 de 5');
  assert.deepEqual(state.buttons, ['Atrás', 'Terminar']);
  await press(app, 'Terminar');
  await waitForTourEnd(app);
});

test('the tour of a practice working alone ("solo") from its first step to "Terminar"', async () => {
  const app = await practice({ solo: true });
  await app.page.setViewport({ width: 1280, height: 820 });
  await signInTo(app, DESK);
  await app.page.click('.tour-button');
  let state = await waitForStep(app, 'Profesional independiente');
  assert.equal(state.counter, '1 de 5');
  await frames(app, '.col-head', 'columna');
  await step(app, 'Siguiente', 'Vos das los turnos', '2 de 5');
  await frames(app, '[data-tour="nuevo-turno"]', 'nuevo turno');
  await step(app, 'Siguiente', 'Tus pacientes del día', '3 de 5');
  // working alone without a link, the agenda is the first professional's: Álvarez
  await frames(app, '.appt[data-id="alvarez-1"]', 'tarjeta');
  await step(app, 'Siguiente', 'Tu sala de espera', '4 de 5');
  await frames(app, '[data-tour="sala"]', 'sala');
  assert.ok(await app.page.$('.detail'), 'la tarjeta quedó abierta');
  state = await step(app, 'Siguiente', 'Listo', '5 de 5');
  await press(app, 'Terminar');
  await waitForTourEnd(app);
});
