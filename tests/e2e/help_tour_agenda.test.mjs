// The front desk's guided tour on a seeded day of the real agenda: every step points at the
// element it explains, the card step opens the best card on "Siguiente" or moves on by itself
// when the person opens one, and the optional notices step is passed over when the detail
// shows no notices.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { appointment, patient, professional, seededPractice, selectCard, signInTo } from './agenda_steps.mjs';
import { settledScreenshots, tourButtonClick, tourSettled, tourState, waitForStep, waitForTourEnd } from './help_steps.mjs';
import { clickButton } from './shell_steps.mjs';
import { DESK } from './cast.mjs';
import { practiceDate } from './clock.mjs';


const GOMEZ = professional({
  id: 'gomez',
  firstName: 'Laura',
  lastName: 'Gómez',
  specialties: ['Kinesiología'],
  color: '#2563eb',
  rules: [{ start: '08:00', end: '13:00' }],
});
const PEREZ = patient({ dni: '30111222', firstName: 'María', lastName: 'Pérez', phone: '+5491122223333' });
const LOPEZ = patient({ dni: '28444555', firstName: 'Juan Carlos', lastName: 'López', phone: '+5491144445555' });
const SOSA = patient({ dni: '33666777', firstName: 'Lucía', lastName: 'Sosa' });
const RUIZ = patient({ dni: '27888999', firstName: 'Pedro', lastName: 'Ruiz' });

const TODAY = practiceDate();
const docs = [
  GOMEZ,
  PEREZ,
  LOPEZ,
  SOSA,
  RUIZ,
  ...appointment({ id: 'cancelado', pro: GOMEZ, pat: RUIZ, date: TODAY, start: '08:30', status: 'CANCELADO_CONSULTORIO' }),
  ...appointment({ id: 'reservado', pro: GOMEZ, pat: SOSA, date: TODAY, start: '09:00' }),
  ...appointment({ id: 'confirmado', pro: GOMEZ, pat: LOPEZ, date: TODAY, start: '09:30', status: 'CONFIRMADO' }),
  ...appointment({ id: 'en-sala', pro: GOMEZ, pat: PEREZ, date: TODAY, start: '10:00', status: 'EN_SALA', arrivedAt: Date.now() - 5 * 60_000 }),
];

let app;
before(async () => {
  ({ app } = await seededPractice({ docs, people: [DESK] }));
  await signInTo(app, DESK);
});
after(async () => {
  await app?.stop();
});

// The shade's box is the element's grown by 6 pixels on every side.
async function pointsAt(selector, what) {
  const [state, box] = await Promise.all([
    tourState(app),
    app.page.$eval(selector, (element) => element.getBoundingClientRect().toJSON()),
  ]);
  assert.equal(state.outlined, true, what);
  for (const [side, grown] of [['left', -6], ['top', -6], ['width', 12], ['height', 12]]) {
    assert.ok(Math.abs(state.shade[side] - (box[side] + grown)) <= 1, `${what}: ${side} ${state.shade[side]} y ${box[side]}`);
  }
  return state;
}

async function next(title) {
  await tourButtonClick(app, 'Siguiente');
  return waitForStep(app, title);
}

test('the front-desk tour walks the agenda from "Empezar" to "Listo"', async () => {
  await clickButton(app, '▶ Recorrido guiado');
  let state = await waitForStep(app, 'Bienvenido a Quelvo 👋');
  assert.equal(state.counter, '1 de 10');
  await tourButtonClick(app, 'Empezar');
  await waitForStep(app, 'El día de trabajo');
  await pointsAt('.date-nav', 'días');
  await next('Una columna por profesional');
  await pointsAt('.col-head', 'columna');

  // the card step points at the patient in the waiting room, and "Siguiente" opens that card
  await next('Tocá un turno');
  await pointsAt('.appt.st-EN_SALA', 'tarjeta');
  assert.equal(await app.page.$('.detail'), null);
  await settledScreenshots(app, 'help-tour-card', tourSettled);
  await next('Todo el turno en un lugar');
  await app.page.waitForSelector('.appt[data-id="en-sala"].selected');
  await pointsAt('[data-tour="detalle"]', 'detalle');
  assert.match(await app.text('[data-tour="detalle"]'), /Pérez, María/);
  await settledScreenshots(app, 'help-tour-detail', tourSettled);

  await next('Avisos al paciente');
  await pointsAt('[data-tour="avisos"]', 'avisos');
  await next('Sala de espera');
  await pointsAt('[data-tour="sala"]', 'sala');
  await next('Dar un turno');
  await pointsAt('[data-tour="nuevo-turno"]', 'nuevo turno');
  await next('El día de un vistazo');
  await pointsAt('[data-tour="resumen"]', 'resumen');
  state = await next('Listo');
  assert.equal(state.counter, '10 de 10');
  assert.deepEqual(state.buttons, ['Atrás', 'Terminar']);
  await tourButtonClick(app, 'Terminar');
  await waitForTourEnd(app);
});

test('the card step moves on by itself when the person opens a card; a detail without notices skips them', async () => {
  // a fresh agenda, nothing selected
  await app.page.reload();
  await app.waitForBridge();
  await app.page.waitForSelector('.agenda .agenda-toolbar', { timeout: 15_000 });
  await clickButton(app, '▶ Recorrido guiado');
  await waitForStep(app, 'Bienvenido a Quelvo 👋');
  await tourButtonClick(app, 'Empezar');
  await waitForStep(app, 'El día de trabajo');
  await next('Una columna por profesional');
  await next('Tocá un turno');

  // the shade lets the click through to the card
  await selectCard(app, 'reservado');
  const state = await waitForStep(app, 'Todo el turno en un lugar');
  assert.equal(state.counter, '5 de 10');
  assert.match(await app.text('[data-tour="detalle"]'), /Sosa, Lucía/);

  // a detail that shows no notices block: the optional step is passed over after 0.7 s
  await app.page.addStyleTag({ content: '[data-tour="avisos"] { display: none !important; }' });
  const asked = Date.now();
  await tourButtonClick(app, 'Siguiente');
  const sala = await waitForStep(app, 'Sala de espera');
  assert.ok(Date.now() - asked >= 600, `a los ${Date.now() - asked} ms`);
  assert.equal(sala.counter, '7 de 10');

  // going back passes over it too
  await tourButtonClick(app, 'Atrás');
  const back = await waitForStep(app, 'Todo el turno en un lugar');
  assert.equal(back.counter, '5 de 10');
  await app.page.keyboard.press('Escape');
  await waitForTourEnd(app);
});
