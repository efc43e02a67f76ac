// The professional's waiting room and the waiting room's screen on the real program: the front
// desk opens the screen in a second window; the professional sees only their own waiting
// patients, in arrival order, and calls one in with "Hacer pasar"; the screen shows "Pérez, J. →
// Consultorio 2" at once with its chime, and nothing else of the patient. Started with --sala the
// program's one window is that screen, with the last calls.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { appointment, launchAgain, patient, professional, seededPractice, signInTo, signOut } from './agenda_steps.mjs';
import { artifactsDir } from './harness.mjs';
import { clickButton, screenshots } from './shell_steps.mjs';
import { DESK, DOCTOR } from './cast.mjs';
import { MINUTE, practiceDate } from './clock.mjs';

const TODAY = practiceDate();
const withRoom = (pro, room) => {
  for (const rule of pro.data.schedule) rule.room = room;
  return pro;
};
const GOMEZ = withRoom(
  professional({ id: 'gomez', firstName: 'Laura', lastName: 'Gómez', color: '#2563eb', rules: [{ start: '00:00', end: '24:00' }] }),
  'Consultorio 2',
);
const RUIZ = professional({ id: 'ruiz', firstName: 'Pablo', lastName: 'Ruiz', color: '#16a34a', rules: [{ start: '00:00', end: '24:00' }] });
const PEREZ = patient({ dni: '30111222', firstName: 'Juan Carlos', lastName: 'Pérez' });
const SOSA = patient({ dni: '30111333', firstName: 'Ana', lastName: 'Sosa' });
const VERA = patient({ dni: '30111444', firstName: 'Luis', lastName: 'Vera' });

// Today's appointments, all three patients already in the waiting room: Pérez arrived after Sosa
// though his time comes first; Vera waits for Ruiz.
const now = Date.now();
const inRoom = (id, pro, pat, start, arrivedAgo) =>
  appointment({ id, pro, pat, date: TODAY, start, status: 'EN_SALA', arrivedAt: now - arrivedAgo * MINUTE });
const docs = [
  GOMEZ,
  RUIZ,
  PEREZ,
  SOSA,
  VERA,
  ...inRoom('perez', GOMEZ, PEREZ, '00:05', 5),
  ...inRoom('sosa', GOMEZ, SOSA, '00:20', 25),
  ...inRoom('vera', RUIZ, VERA, '00:10', 10),
];

let app;
let board;
before(async () => {
  ({ app } = await seededPractice({ docs, people: [DESK, DOCTOR] }));
  await app.page.setViewport({ width: 1280, height: 820 });
});
after(async () => {
  await app?.stop();
});

async function callPage() {
  const deadline = Date.now() + 15_000;
  while (Date.now() < deadline) {
    for (const page of await app.browser.pages()) {
      if (page.url().endsWith('#sala')) return page;
    }
    await new Promise((done) => setTimeout(done, 100));
  }
  throw new Error('no se abrió la pantalla de la sala');
}

test('the front desk opens the waiting room’s screen in a second window', async () => {
  await signInTo(app, DESK);
  await clickButton(app, '📺 Pantalla de sala');
  board = await callPage();
  await board.waitForSelector('.call-board .call-head', { timeout: 15_000 });
  assert.match(await board.$eval('.call-board', (screen) => screen.innerText), /Sala de espera/);
  assert.match(await board.$eval('.call-board', (screen) => screen.innerText), /Cuando te llamen/);
  // A spy on the chime: the screen makes its sound with a new audio context each time.
  await board.evaluate(() => {
    window.chimes = 0;
    const Real = window.AudioContext;
    window.AudioContext = class extends Real {
      constructor() {
        super();
        window.chimes += 1;
      }
    };
  });
  await signOut(app);
});

test('a professional sees only their own waiting patients and calls one in', async () => {
  await signInTo(app, DOCTOR);
  await app.page.waitForSelector('[data-tour="sala"] .wait-row', { timeout: 15_000 });
  const rows = await app.page.$$eval('[data-tour="sala"] .wait-row', (items) =>
    items.map((row) => ({ id: row.querySelector('.wait-entry').dataset.id, call: row.querySelector('.call-in')?.textContent })),
  );
  // Sosa arrived first; Vera waits for another professional.
  assert.deepEqual(rows, [
    { id: 'sosa', call: 'Hacer pasar' },
    { id: 'perez', call: 'Hacer pasar' },
  ]);
  await screenshots(app, 'professional-waiting-room');

  await app.page.click('[data-tour="sala"] .wait-row:nth-child(2) .call-in');
  await board.waitForFunction(() => document.querySelector('.call-now .call-name')?.textContent === 'Pérez, J.', {
    timeout: 15_000,
  });
  assert.equal(await board.$eval('.call-now .call-room', (room) => room.textContent), 'Consultorio 2');
  assert.ok(await board.$eval('.call-now', (line) => line.classList.contains('fresh')));
  await board.waitForFunction(() => window.chimes === 1, { timeout: 5_000 });
  // Only the call: not the full name, the DNI or the appointment's time.
  const shown = await board.$eval('.call-board', (screen) => screen.innerText);
  assert.doesNotMatch(shown, /Juan|30111222|Gómez/);
  await board.screenshot({ path: `${artifactsDir}/call-screen.png` });
  // Pérez is with the professional now; Sosa still waits.
  await app.page.waitForFunction(() => document.querySelectorAll('[data-tour="sala"] .wait-row').length === 1);

  await app.page.click('[data-tour="sala"] .call-in');
  await board.waitForFunction(() => document.querySelector('.call-now .call-name')?.textContent === 'Sosa, A.', {
    timeout: 15_000,
  });
  assert.deepEqual(
    await board.$$eval('.call-earlier .call-name', (names) => names.map((name) => name.textContent)),
    ['Pérez, J.'],
  );
  await board.waitForFunction(() => window.chimes === 2, { timeout: 5_000 });
});

test('started with --sala, the program’s one window is the waiting room’s screen', async () => {
  await app.stop({ keepData: true });
  app = await launchAgain(app, {}, ['--sala']);
  assert.ok(app.page.url().endsWith('#sala'));
  await app.page.waitForFunction(() => document.querySelector('.call-now .call-name')?.textContent === 'Sosa, A.', {
    timeout: 20_000,
  });
  assert.deepEqual(
    await app.page.$$eval('.call-earlier .call-name', (names) => names.map((name) => name.textContent)),
    ['Pérez, J.'],
  );
  await app.screenshot('call-screen-alone');
});
