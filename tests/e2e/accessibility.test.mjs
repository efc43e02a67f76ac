// Every screen as a screen reader and a keyboard meet it, on the real window: axe-core (from npm)
// is injected into the page and must find no serious or critical violation on each screen, from
// the first-run wizard with the update banner to a tour step; the day's cards say their status
// in words, and an overbook drawn over its neighbour keeps its time and name whole; and a whole
// booking is made with keys only, the focus always visible and back on the agenda at the end.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { after, before, test } from 'node:test';
import { DESK, OWNER } from './cast.mjs';
import { practiceDate } from './clock.mjs';

import { appointment, patient, professional, seededPractice, selectCard } from './agenda_steps.mjs';
import { launch } from './harness.mjs';
import { tourButtonClick, waitForStep } from './help_steps.mjs';
import { choosePerson, clickButton, screenshots } from './shell_steps.mjs';
import { UpdateServer } from './update_server.mjs';

const AXE_SOURCE = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');

// The serious and critical violations axe finds on the page as it is now, one line each.
async function axeViolations(app) {
  await app.page.evaluate((source) => {
    if (!window.axe) (0, eval)(source);
  }, AXE_SOURCE);
  return app.page.evaluate(async () => {
    const result = await window.axe.run(document, { resultTypes: ['violations'] });
    return result.violations
      .filter((violation) => violation.impact === 'serious' || violation.impact === 'critical')
      .map((violation) => `${violation.id} (${violation.impact}): ${violation.nodes.map((node) => node.target.join(' ')).slice(0, 4).join(' | ')}`);
  });
}

async function accessible(app, screen) {
  assert.deepEqual(await axeViolations(app), [], screen);
}

const TODAY = practiceDate();
const GOMEZ = professional({
  id: 'gomez',
  firstName: 'Laura',
  lastName: 'Gómez',
  specialties: ['Kinesiología'],
  color: '#2563eb',
  rules: [{ start: '08:00', end: '20:00' }],
});
const SOSA = patient({ dni: '33666777', firstName: 'Lucía', lastName: 'Sosa', phone: '+5491133334444' });
const MEDINA = patient({ dni: '28444555', firstName: 'Rosa', lastName: 'Medina' });
const PEREZ = patient({ dni: '30111222', firstName: 'María', lastName: 'Pérez', phone: '+5491122223333' });
// Three columns, so the overbook's part of its column is narrow at 1024 pixels.
const OTHERS = [
  ['ferreyra', 'Julián', 'Ferreyra', '#7c3aed'],
  ['paz', 'Ana', 'Paz', '#b45309'],
].map(([id, firstName, lastName, color]) => professional({ id, firstName, lastName, color, rules: [{ start: '08:00', end: '20:00' }] }));
const docs = [
  GOMEZ,
  ...OTHERS,
  SOSA,
  MEDINA,
  PEREZ,
  ...appointment({ id: 'reservado', pro: GOMEZ, pat: SOSA, date: TODAY, start: '10:15' }),
  ...appointment({ id: 'sobreturno', pro: GOMEZ, pat: MEDINA, date: TODAY, start: '10:15', isOverbook: true }),
  ...appointment({ id: 'en-sala', pro: GOMEZ, pat: PEREZ, date: TODAY, start: '09:00', status: 'EN_SALA', arrivedAt: Date.now() - 5 * 60_000 }),
];

let app;
before(async () => {
  ({ app } = await seededPractice({ docs, people: [DESK] }));
  await app.page.setViewport({ width: 1280, height: 820 });
});
after(async () => {
  await app?.stop();
});

test('sign-in, PIN pad, agenda, dialog, card, help and tour have no serious violation', async () => {
  await accessible(app, 'quién atiende');
  await choosePerson(app, OWNER.name);
  await accessible(app, 'PIN');
  await app.page.keyboard.type(OWNER.pin);
  await app.page.waitForSelector('.agenda .agenda-toolbar', { timeout: 15_000 });

  // the cards tell their status in words, and the overbook's time and name are whole
  await app.page.waitForSelector('.appt[data-id="sobreturno"]', { timeout: 15_000 });
  const nameOf = async (id) => {
    const card = await app.page.$(`.appt[data-id="${id}"]`);
    return (await app.page.accessibility.snapshot({ root: card, interestingOnly: false }))?.name ?? '';
  };
  assert.match(await nameOf('reservado'), /^10:15 Sosa, Lucía — Reservado/);
  assert.match(await nameOf('sobreturno'), /^10:15 Medina, Rosa — Reservado · Sobreturno/);
  assert.match(await nameOf('en-sala'), /^09:00 Pérez, María — En sala/);
  for (const size of [
    { width: 1280, height: 820 },
    { width: 1024, height: 640 },
  ]) {
    await app.page.setViewport(size);
    const cut = await app.page.$eval('.appt[data-id="sobreturno"]', (card) =>
      [...card.querySelectorAll('.appt-time, .appt-name')].filter((part) => part.scrollWidth > part.clientWidth + 1).map((part) => part.textContent),
    );
    assert.deepEqual(cut, [], `${size.width}: ${cut}`);
  }
  await screenshots(app, 'a11y-overbook');

  await selectCard(app, 'reservado');
  await app.page.waitForSelector('[data-tour="sala"] .wait-entry', { timeout: 15_000 });
  await accessible(app, 'agenda con un turno elegido y la sala');

  await clickButton(app, '+ Nuevo turno');
  await app.page.waitForSelector('.modal .patient-search', { timeout: 15_000 });
  await app.page.type('.modal .patient-search', '33666777');
  await app.page.keyboard.press('Enter');
  await app.page.waitForSelector('.modal .patient-band', { timeout: 15_000 });
  // today's starts may all be gone at this hour: tomorrow has room
  await app.page.click('.modal [aria-label="Día siguiente"]');
  await app.page.waitForSelector('.modal .slots .slot', { timeout: 15_000 });
  await accessible(app, 'nuevo turno con paciente');
  await clickButton(app, 'Ver ficha');
  await app.page.waitForSelector('.patient-card', { timeout: 15_000 });
  await accessible(app, 'ficha del paciente');
  await clickButton(app, 'Cerrar');
  await app.page.waitForFunction(() => !document.querySelector('.patient-card'));
  // the typed search is asked about before the dialog closes
  await app.page.click('.modal [aria-label="Cerrar"]');
  await app.waitForText('¿Cerrar sin guardar lo que escribiste?');
  await clickButton(app, 'Cerrar');
  await app.page.waitForFunction(() => !document.querySelector('.modal'));

  await app.page.click('.help-button');
  await app.page.waitForSelector('.help-panel');
  await accessible(app, 'ayuda');
  await app.page.keyboard.press('Escape');

  await app.page.click('.tour-button');
  await waitForStep(app, 'Bienvenido a Quelvo 👋');
  await tourButtonClick(app, 'Empezar');
  await waitForStep(app, 'El día de trabajo');
  await accessible(app, 'paso del recorrido');
  await app.page.keyboard.press('Escape');
});

// A fresh page on the agenda, the owner signed in (each test can run alone).
async function toAgenda(app) {
  await app.page.reload();
  await app.waitForBridge();
  await app.page.waitForFunction(() => document.querySelector('.agenda .agenda-toolbar') || document.querySelector('button.person'), {
    timeout: 15_000,
  });
  if (!(await app.page.$('.agenda'))) {
    await choosePerson(app, OWNER.name);
    await app.page.keyboard.type(OWNER.pin);
  }
  await app.page.waitForSelector('.agenda .agenda-toolbar', { timeout: 15_000 });
}

test('the administration sub-tabs and "Este equipo" have no serious violation', async () => {
  await toAgenda(app);
  for (const [tab, ready] of [
    ['Profesionales', '.admin-body table'],
    ['Obras sociales', '.admin-body table'],
    ['Tipos de turno', '.admin-body table'],
    ['Feriados', '.admin-body'],
    ['Ausencias', '.admin-body .absences-screen .absences-empty, .admin-body .absences-list'],
    ['Lista de espera', '.admin-body .waitlist-screen .waitlist-empty, .admin-body .waitlist-list'],
    ['Usuarios', '.admin-body table'],
    ['Consultorio y avisos', '.admin-body form, .admin-body input'],
    ['Registro de actividad', '.admin-body .activity-table'],
  ]) {
    await clickButton(app, 'Administración');
    await app.page.waitForSelector('.subtabs');
    await clickButton(app, tab);
    await app.page.waitForSelector(ready, { timeout: 15_000 });
    await accessible(app, tab);
  }
  await clickButton(app, 'Este equipo');
  await app.waitForText('Copias de seguridad');
  await accessible(app, 'Este equipo');
});

test('the first-run wizard with the update banner has no serious violation', async () => {
  const server = await UpdateServer.start();
  server.publish('1.0.2');
  const fresh = await launch({ args: server.programArgs });
  try {
    await fresh.page.setViewport({ width: 1280, height: 820 });
    await fresh.waitForText('Paso 1 de 3');
    await fresh.waitForText('Hay una versión nueva de Quelvo', 30_000);
    await accessible(fresh, 'asistente y aviso de actualización');
  } finally {
    await fresh.stop();
    await server.stop();
  }
});

// The focused element: its text or name, and whether its focus is drawn (a ring or an outline).
function focused(app) {
  return app.page.evaluate(() => {
    const element = document.activeElement;
    if (!element || element === document.body) return { text: null, shown: false };
    const style = getComputedStyle(element);
    const shown = element.matches(':focus-visible') && (style.outlineStyle !== 'none' || style.boxShadow !== 'none');
    return {
      text: (element.getAttribute('aria-label') || element.textContent || '').trim(),
      tag: element.tagName,
      classes: element.className,
      inDialog: !!element.closest('.modal'),
      inAgenda: !!element.closest('.agenda'),
      shown,
    };
  });
}

// Presses Tab (Shift+Tab with `back`) until the focus is on what `wanted` accepts, checking at every step that the
// focus is drawn; fails after `limit` presses.
async function tabTo(app, wanted, { back = false, limit = 90 } = {}) {
  for (let press = 0; press < limit; press += 1) {
    if (back) await app.page.keyboard.down('Shift');
    await app.page.keyboard.press('Tab');
    if (back) await app.page.keyboard.up('Shift');
    const now = await focused(app);
    assert.ok(now.shown, `el foco no se ve en ${JSON.stringify(now)}`);
    if (wanted(now)) return now;
  }
  throw new Error(`${back ? 'Shift+Tab' : 'Tab'} no llegó a lo buscado`);
}

test('a whole booking with the keyboard only, the focus always shown and back on the agenda', async () => {
  await app.page.setViewport({ width: 1280, height: 820 });
  await toAgenda(app);
  await app.page.waitForSelector('.appt', { timeout: 15_000 });

  await tabTo(app, (now) => now.text === '+ Nuevo turno');
  await app.page.keyboard.press('Enter');
  await app.page.waitForSelector('.modal .patient-search', { timeout: 15_000 });
  assert.equal((await focused(app)).classes, 'patient-search');
  await app.page.keyboard.type('Medina');
  await app.page.keyboard.press('Enter');
  await app.page.waitForSelector('.modal .matches button', { timeout: 15_000 });
  const match = await tabTo(app, (now) => now.text.startsWith('Medina, Rosa'));
  assert.equal(match.inDialog, true);
  await app.page.keyboard.press('Enter');
  await app.page.waitForSelector('.modal .patient-band', { timeout: 15_000 });

  // the type above, then the next day, then a free time below
  await tabTo(app, (now) => now.tag === 'SELECT', { back: true });
  await app.page.keyboard.press('ArrowDown');
  await tabTo(app, (now) => now.text === 'Día siguiente');
  await app.page.keyboard.press('Enter');
  await app.page.waitForSelector('.modal .slots .slot', { timeout: 15_000 });
  const slot = await tabTo(app, (now) => now.classes.startsWith('slot'));
  await app.page.keyboard.press('Enter');
  assert.equal(await app.page.$eval('.modal .slot.chosen', (button) => button.textContent), slot.text);
  await tabTo(app, (now) => now.text === 'Dar turno');
  await app.page.keyboard.press('Enter');

  await app.page.waitForFunction(() => !document.querySelector('.modal'), { timeout: 15_000 });
  const after = await focused(app);
  assert.equal(after.inAgenda, true, JSON.stringify(after));
  assert.equal(after.text, '+ Nuevo turno');
  await app.page.waitForSelector('.appt.selected', { timeout: 15_000 });
  assert.match(await app.text('[data-tour="detalle"]'), /Medina, Rosa/);
  await screenshots(app, 'a11y-keyboard-booked');
});

