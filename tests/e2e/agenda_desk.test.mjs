// A morning at the front desk on the real window: the day's cards, figures and waiting room
// follow every status button; the waiting colours; the grid's hours and measures; the notices
// panel; and the screen at the three window sizes.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import {
  appointment,
  appointmentDoc,
  cardSelector,
  cardStatus,
  fakeOpener,
  figures,
  patient,
  professional,
  seededPractice,
  selectCard,
  showDate,
  signInTo,
  waitForCard,
  waitingRoomEntries,
} from './agenda_steps.mjs';
import { clickButton, collectionAt, ok } from './shell_steps.mjs';
import { DESK } from './cast.mjs';
import { addDays, MINUTE, nextDateOn, practiceDate } from './clock.mjs';


const GOMEZ = professional({
  id: 'gomez',
  firstName: 'Laura',
  lastName: 'Gómez',
  specialties: ['Kinesiología'],
  color: '#2563eb',
  rules: [{ weekdays: [1, 2, 3, 4, 5], start: '09:00', end: '13:00' }],
  insurers: { osde: { name: 'OSDE', copay: 2500 } },
});
const ALVAREZ = professional({
  id: 'alvarez',
  firstName: 'Martín',
  lastName: 'Álvarez',
  specialties: ['Clínica médica'],
  color: '#d97706',
  rules: [{ weekdays: [1, 2, 3, 4, 5], start: '09:00', end: '12:00', slotMin: 20 }],
});
const ZAPATA = professional({
  id: 'zapata',
  firstName: 'Ana',
  lastName: 'Zapata',
  specialties: ['Pediatría', 'Neonatología'],
  color: '#7c3aed',
  rules: [{ weekdays: [2, 4], start: '10:00', end: '13:00' }],
});

const PEREZ = patient({
  dni: '30111222',
  firstName: 'María',
  lastName: 'Pérez',
  phone: '+5491122223333',
  email: 'maria.perez@example.com',
  insurer: { id: 'osde', name: 'OSDE', memberNumber: 'A-12' },
});
const LOPEZ = patient({ dni: '28444555', firstName: 'Juan Carlos', lastName: 'López', phone: '+5491144445555' });
const SOSA = patient({ dni: '33666777', firstName: 'Lucía', lastName: 'Sosa' });
const RUIZ = patient({ dni: '27888999', firstName: 'Pedro', lastName: 'Ruiz', phone: '+5491155556666', insurer: { id: 'ioma', name: 'IOMA' } });
const BENITEZ = patient({ dni: '35000111', firstName: 'Carla', lastName: 'Benítez', phone: '+5491166667777' });
const CASTRO = patient({ dni: '36000222', firstName: 'Diego', lastName: 'Castro' });

const TODAY = practiceDate();
const IN_THREE_DAYS = addDays(TODAY, 3);
const TOMORROW = addDays(TODAY, 1);
const EMPTY_SUNDAY = nextDateOn([0]);
const WEDNESDAY = nextDateOn([3]);
const seededAt = Date.now();

const docs = [
  GOMEZ,
  ALVAREZ,
  ZAPATA,
  PEREZ,
  LOPEZ,
  SOSA,
  RUIZ,
  BENITEZ,
  CASTRO,
  // today at the front desk
  ...appointment({ id: 'a1', pro: GOMEZ, pat: PEREZ, date: TODAY, start: '09:00', minutes: 30, copay: 2500, reason: 'Dolor lumbar' }),
  ...appointment({ id: 'a2', pro: GOMEZ, pat: LOPEZ, date: TODAY, start: '09:30' }),
  ...appointment({ id: 'a3', pro: GOMEZ, pat: SOSA, date: TODAY, start: '10:00', minutes: 20 }),
  ...appointment({ id: 'ob1', pro: GOMEZ, pat: RUIZ, date: TODAY, start: '09:30', isOverbook: true }),
  ...appointment({ id: 'w15', pro: ALVAREZ, pat: BENITEZ, date: TODAY, start: '10:00', minutes: 20, status: 'EN_SALA', arrivedAt: seededAt - 15 * MINUTE }),
  ...appointment({ id: 'w30', pro: ALVAREZ, pat: CASTRO, date: TODAY, start: '10:20', minutes: 20, status: 'EN_SALA', arrivedAt: seededAt - 30 * MINUTE }),
  // notices
  ...appointment({ id: 'n3', pro: GOMEZ, pat: PEREZ, date: IN_THREE_DAYS, start: '10:00' }),
  ...appointment({ id: 'n1', pro: GOMEZ, pat: LOPEZ, date: TOMORROW, start: '10:00' }),
  ...appointment({ id: 'nc', pro: GOMEZ, pat: RUIZ, date: IN_THREE_DAYS, start: '11:00', status: 'CANCELADO_CONSULTORIO', cancelReason: 'Se mudó' }),
  // geometry
  ...appointment({ id: 'late', pro: GOMEZ, pat: SOSA, date: WEDNESDAY, start: '13:00', minutes: 20, isOverbook: true }),
  ...appointment({ id: 'five', pro: GOMEZ, pat: LOPEZ, date: WEDNESDAY, start: '10:00', minutes: 5 }),
];

let app;
let opener;
before(async () => {
  opener = fakeOpener();
  ({ app } = await seededPractice({ docs, people: [DESK], env: opener.env }));
  await app.page.setViewport({ width: 1280, height: 820 });
  await signInTo(app, DESK);
  await waitForCard(app, 'a1');
});
after(async () => {
  await app?.stop();
  opener?.remove();
});

// Waits until the screen shows what the database holds for today: each card's status mark
// (cancelled cards hidden), the figures and the waiting room in its order.
async function screenAgreesWithDatabase() {
  const { docs: rows } = await ok(app, 'store.query', {
    spec: { collection: 'orgs/local/appointments', filters: [{ field: 'localDate', op: '==', value: TODAY }], orders: [] },
  });
  const day = rows.map((row) => ({ id: row.id, ...row.data }));
  const counted = (n, one, many) => `${n} ${n === 1 ? one : many}`;
  const count = (test) => day.filter(test).length;
  const cancelled = (a) => a.status.startsWith('CANCELADO');
  const expected = {
    cards: Object.fromEntries(day.filter((a) => !cancelled(a)).map((a) => [a.id, a.status])),
    // one of each is said in the singular: "1 turno", "1 atendido", "1 ausente"
    figures: [
      counted(count((a) => !cancelled(a)), 'turno', 'turnos'),
      `${count((a) => a.status === 'EN_SALA')} en sala`,
      counted(count((a) => a.status === 'ATENDIDO'), 'atendido', 'atendidos'),
      counted(count((a) => a.status === 'AUSENTE'), 'ausente', 'ausentes'),
    ],
    waiting: day
      .filter((a) => a.status === 'EN_SALA')
      .sort((a, b) => (a.arrivedAt?.__ts ?? -Infinity) - (b.arrivedAt?.__ts ?? -Infinity) || a.startsAt.__ts - b.startsAt.__ts)
      .map((a) => a.id),
    heading: `Sala de espera (${count((a) => a.status === 'EN_SALA')})`,
  };
  const read = () =>
    app.page.evaluate(() => ({
      cards: Object.fromEntries(
        [...document.querySelectorAll('.appt')].map((card) => [
          card.dataset.id,
          [...card.classList].find((name) => name.startsWith('st-')).slice(3),
        ]),
      ),
      figures: [...document.querySelectorAll('[data-tour="resumen"] span')].map((span) => span.textContent.trim()),
      waiting: [...document.querySelectorAll('[data-tour="sala"] .wait-entry')].map((entry) => entry.dataset.id),
      heading: document.querySelector('[data-tour="sala"] h2').textContent,
    }));
  const deadline = Date.now() + 15_000;
  let shown = await read();
  while (JSON.stringify(shown) !== JSON.stringify(expected) && Date.now() < deadline) {
    await new Promise((done) => setTimeout(done, 50));
    shown = await read();
  }
  assert.deepEqual(shown, expected);
}

async function detailButtons() {
  return app.page.$$eval('.detail .status-actions button', (buttons) =>
    buttons.map((b) => [b.textContent.trim(), b.className || 'normal']),
  );
}

test('waiting room: longest wait first, warning at 15 minutes and late at 30', async () => {
  await showDate(app, TODAY);
  const entries = await waitingRoomEntries(app);
  assert.deepEqual(
    entries.map(({ id, name, line, waitClass }) => ({ id, name, line, waitClass })),
    [
      { id: 'w30', name: 'Castro, Diego', line: 'Álvarez, Martín · turno 10:20', waitClass: 'wait late' },
      { id: 'w15', name: 'Benítez, Carla', line: 'Álvarez, Martín · turno 10:00', waitClass: 'wait warn' },
    ],
  );
  // the minutes since the seeded arrival, whatever the start-up took
  const late = Math.round((Date.now() - (seededAt - 30 * MINUTE)) / MINUTE);
  assert.ok(['30', '31', String(late - 1), String(late)].includes(entries[0].wait.replace(' min', '')), entries[0].wait);
  await app.page.click('[data-tour="sala"] .wait-entry[data-id="w15"]');
  await app.page.waitForFunction(() => document.querySelector('.detail-name')?.textContent === 'Benítez, Carla');
  assert.match(await app.text('.detail'), /En sala · espera 1[5-9] min/);
  assert.deepEqual(await detailButtons(), [
    ['Hacer pasar', 'primary'],
    ['Deshacer llegada', 'normal'],
    ['Mover turno', 'normal'],
    ['Cancelar turno', 'danger'],
  ]);
});

test('a front-desk morning: every button moves the card, the figures and the waiting room', async () => {
  await showDate(app, TODAY);
  await screenAgreesWithDatabase();

  await selectCard(app, 'a1');
  assert.deepEqual(await detailButtons(), [
    ['Confirmó', 'normal'],
    ['Llegó', 'primary'],
    ['Ausente', 'normal'],
    ['Mover turno', 'normal'],
    ['Cancelar turno', 'danger'],
  ]);
  const steps = [
    ['a1', 'Confirmó', 'CONFIRMADO'],
    ['a1', 'Llegó', 'EN_SALA'],
    ['a1', 'Hacer pasar', 'EN_ATENCION'],
    ['a1', 'Finalizar', 'ATENDIDO'],
    ['a2', 'Ausente', 'AUSENTE'],
    ['a2', 'Llegó', 'EN_SALA'],
    ['a2', 'Deshacer llegada', 'CONFIRMADO'],
  ];
  for (const [id, label, status] of steps) {
    await selectCard(app, id);
    await clickButton(app, label);
    await waitForCard(app, id, status);
    assert.equal((await appointmentDoc(app, id)).status, status);
    await screenAgreesWithDatabase();
  }
  await selectCard(app, 'a1');
  assert.deepEqual(await detailButtons(), [], 'an attended appointment has no buttons');
  assert.match(await app.text('.detail'), /Atendido/);

  // dismissed: nothing changes
  await selectCard(app, 'ob1');
  const before = await appointmentDoc(app, 'ob1');
  await clickButton(app, 'Cancelar turno');
  await app.page.waitForSelector('.modal input[type=text]');
  assert.equal(
    await app.page.$eval('.modal label.field span', (span) => span.textContent),
    '¿Cancelar el turno de Ruiz, Pedro? Motivo (opcional):',
  );
  await app.page.type('.modal input[type=text]', 'no importa');
  await clickButton(app, 'Volver');
  await app.page.waitForFunction(() => !document.querySelector('.modal'));
  assert.deepEqual(await appointmentDoc(app, 'ob1'), before);
  assert.equal(await cardStatus(app, 'ob1'), 'RESERVADO');

  // accepted with a reason: the card leaves the grid, the detail stays with the reason
  await selectCard(app, 'a3');
  await clickButton(app, 'Cancelar turno');
  await app.page.waitForSelector('.modal input[type=text]');
  await app.page.type('.modal input[type=text]', 'Pidió reprogramar');
  // who cancels is asked, and nothing is accepted before it is answered
  assert.deepEqual(
    await app.page.$$eval('.modal .prompt-choices label', (labels) => labels.map((l) => l.textContent)),
    ['Avisó el paciente', 'Lo cancela el consultorio'],
  );
  assert.equal(await app.page.$eval('.modal button.danger-fill', (b) => b.getAttribute('aria-disabled')), 'true');
  // pressed without a choice, the button says what is missing; Enter too
  await app.page.click('.modal button.danger-fill');
  assert.equal(await app.text('.modal .reason-text'), 'Elegí una de las opciones: Avisó el paciente o Lo cancela el consultorio.');
  await app.page.focus('.modal input[type=text]');
  await app.page.waitForFunction(() => !document.querySelector('.modal .reason-text'));
  await app.page.keyboard.press('Enter');
  await app.page.waitForSelector('.modal .reason-text, .modal .prompt-missing', { timeout: 5_000 });
  assert.equal(
    await app.page.$eval('.modal .reason-text, .modal .prompt-missing', (line) => line.textContent),
    'Elegí una de las opciones: Avisó el paciente o Lo cancela el consultorio.',
  );
  // a press outside asks before the typed reason goes; answering "Cancelar" keeps it
  await app.page.mouse.click(5, 5);
  await app.waitForText('¿Cerrar sin guardar lo que escribiste?');
  await app.page.evaluate(() =>
    [...[...document.querySelectorAll('.modal')].at(-1).querySelectorAll('button')].find((b) => b.textContent === 'Cancelar').click(),
  );
  await app.page.waitForFunction(() => document.querySelectorAll('.modal').length === 1);
  assert.equal(await app.page.$eval('.modal input[type=text]', (input) => input.value), 'Pidió reprogramar');
  await app.page.evaluate(() =>
    [...document.querySelectorAll('.modal .prompt-choices label')].find((l) => l.textContent === 'Lo cancela el consultorio').click(),
  );
  await app.page.click('.modal button.danger-fill');
  await app.page.waitForFunction((selector) => !document.querySelector(selector), {}, cardSelector('a3'));
  const cancelled = await appointmentDoc(app, 'a3');
  assert.equal(cancelled.status, 'CANCELADO_CONSULTORIO');
  assert.equal(cancelled.cancelReason, 'Pidió reprogramar');
  assert.deepEqual(cancelled.lockIds, []);
  await app.page.waitForFunction(() => /Motivo cancelación\s*Pidió reprogramar/.test(document.querySelector('.detail')?.innerText ?? ''));
  assert.match(await app.text('.detail'), /Cancelado/);
  assert.deepEqual(await detailButtons(), []);
  await screenAgreesWithDatabase();

  // "Ver cancelados" brings the card back, struck through; the count stays
  await app.page.click('.show-cancelled input');
  await waitForCard(app, 'a3', 'CANCELADO_CONSULTORIO');
  assert.equal((await figures(app))[0], '5 turnos');
  await app.page.click('.show-cancelled input');
});

test('the grid: hours from the rules and the cards, card sizes, a press on free space', async () => {
  const hours = () => app.page.$$eval('.time-label', (labels) => labels.map((label) => label.textContent));
  const columnHeight = () => app.page.$eval('.prof-col', (column) => column.getBoundingClientRect().height);

  // no rules and nothing booked: 08:00 to 20:00
  await showDate(app, EMPTY_SUNDAY);
  await app.page.waitForFunction(() => document.querySelector('.time-label')?.textContent === '08:00');
  const empty = await hours();
  assert.equal(empty[0], '08:00');
  assert.equal(empty.at(-1), '20:00');
  assert.equal(await columnHeight(), 12 * 60 * 2);

  // a press 74 px below the top of the first column (Álvarez) asks for 08:30
  const column = await app.page.$('.prof-col');
  const box = await column.boundingBox();
  await app.page.mouse.click(box.x + 60, box.y + 74);
  await app.page.waitForSelector('.modal');
  assert.equal(await app.page.$eval('.modal select', (select) => select.value), 'alvarez');
  await app.page.click('.time-group input[type=checkbox]');
  assert.equal(await app.page.$eval('.overbook-time input', (input) => input.value), '08:30');
  await app.page.click('.modal-head button');
  await app.page.waitForFunction(() => !document.querySelector('.modal'));

  // rules 09:00–13:00 and an overbook ending 13:20: 09:00 to 14:00
  await showDate(app, WEDNESDAY);
  await waitForCard(app, 'five');
  const wednesday = await hours();
  assert.equal(wednesday[0], '09:00');
  assert.equal(wednesday.at(-1), '14:00');
  const five = await app.page.$eval(cardSelector('five'), (card) => ({
    height: card.getBoundingClientRect().height,
    short: card.classList.contains('short'),
  }));
  assert.deepEqual(five, { height: 22, short: true });
  // an overbook is at least as tall as its minutes, and grows rather than cut its name
  const late = await app.page.$eval(cardSelector('late'), (card) => ({
    top: card.offsetTop,
    tall: card.getBoundingClientRect().height >= 38,
    cut: card.querySelector('.appt-name').scrollWidth > card.querySelector('.appt-name').clientWidth + 1,
    overbook: card.classList.contains('overbook'),
    tag: card.querySelector('.appt-st')?.textContent,
  }));
  assert.deepEqual(late, { top: (13 - 9) * 60 * 2 + 1, tall: true, cut: false, overbook: true, tag: 'ST' });
  // on another day than today there is no now line
  assert.equal(await app.page.$('.now-line'), null);

  // a 15-minute card is short, a 20-minute one is not
  await showDate(app, TODAY);
  await waitForCard(app, 'a2');
  const sizes = await app.page.$$eval('.appt', (cards) =>
    Object.fromEntries(cards.map((card) => [card.dataset.id, [card.classList.contains('short'), !!card.querySelector('.appt-meta')]])),
  );
  assert.deepEqual(sizes.a2, [true, false]);
  assert.deepEqual(sizes.w15, [false, true]);
  assert.equal(
    await app.page.$eval(cardSelector('w15'), (card) => card.title),
    '10:00 Benítez, Carla — En sala',
  );
});

test('notices: confirmation three days ahead, reminder within 48 hours, cancellation', async () => {
  const noticeOf = async (id) => {
    await selectCard(app, id);
    await app.page.waitForFunction(() => document.querySelector('[data-tour="avisos"]')?.dataset.notice);
    return app.page.$eval('[data-tour="avisos"]', (panel) => ({
      kind: panel.dataset.notice,
      buttons: [...panel.querySelectorAll('button')].map((b) => b.textContent.trim()),
      note: panel.querySelector('.muted.small').textContent,
    }));
  };
  const whatsappText = async () => {
    const before = opener.opened().length;
    await clickButton(app, '💬 Avisar por WhatsApp');
    const deadline = Date.now() + 15_000;
    while (opener.opened().length === before && Date.now() < deadline) await new Promise((done) => setTimeout(done, 50));
    const url = new URL(opener.opened().at(-1));
    return { address: `${url.origin}${url.pathname}`, text: url.searchParams.get('text') };
  };

  await showDate(app, IN_THREE_DAYS);
  await waitForCard(app, 'n3');
  assert.deepEqual(await noticeOf('n3'), {
    kind: 'CONFIRMACION',
    buttons: ['✉️ Mail', '💬 Avisar por WhatsApp', '📱 SMS'],
    note: 'WhatsApp y mail se abren con el mensaje ya escrito: solo tocás Enviar. Sin costo.',
  });
  const confirmation = await whatsappText();
  assert.equal(confirmation.address, 'https://wa.me/5491122223333');
  assert.match(confirmation.text, /^Hola María:\n\nTu turno quedó reservado:\n\n📅 .* a las 10:00 hs\n👤 Laura Gómez — Kinesiología \(Consulta\)\n📍 Consultorio Norte — Av\. Rivadavia 1234, CABA\n/);

  await showDate(app, TOMORROW);
  await waitForCard(app, 'n1');
  const reminder = await noticeOf('n1');
  assert.equal(reminder.kind, 'RECORDATORIO');
  assert.deepEqual(reminder.buttons, ['💬 Avisar por WhatsApp', '📱 SMS'], 'no e-mail: no mail button');
  assert.match((await whatsappText()).text, /^Hola Juan:\n\nTe recordamos tu turno:/);

  await showDate(app, IN_THREE_DAYS);
  await app.page.click('.show-cancelled input');
  await waitForCard(app, 'nc', 'CANCELADO_CONSULTORIO');
  assert.equal((await noticeOf('nc')).kind, 'CANCELACION');
  assert.match((await whatsappText()).text, /^Hola Pedro:\n\nTu turno del .* con Laura Gómez fue cancelado\./);
  await app.page.click('.show-cancelled input');

  // no phone and no e-mail: only the sentence
  await showDate(app, TODAY);
  await waitForCard(app, 'a2');
  await app.page.click('.show-cancelled input');
  await waitForCard(app, 'a3');
  assert.deepEqual((await noticeOf('a3')).buttons, []);
  await app.page.click('.show-cancelled input');
});

test('the screens at three window sizes', async () => {
  await showDate(app, TODAY);
  await waitForCard(app, 'w15');
  await selectCard(app, 'w15');
  for (const size of [
    { width: 1280, height: 820 },
    { width: 1024, height: 640 },
    { width: 860, height: 700 },
  ]) {
    await app.page.setViewport(size);
    await app.screenshot(`agenda-day-${size.width}x${size.height}`);
  }
  await app.page.setViewport({ width: 1280, height: 820 });
  // under 900 px the side column is under the grid
  await app.page.setViewport({ width: 860, height: 700 });
  const layout = await app.page.evaluate(() => ({
    grid: document.querySelector('.agenda-main').getBoundingClientRect().bottom,
    side: document.querySelector('.agenda-side').getBoundingClientRect().top,
  }));
  assert.ok(layout.side >= layout.grid, JSON.stringify(layout));
  await app.page.setViewport({ width: 1280, height: 820 });
});
