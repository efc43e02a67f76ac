// What each person's agenda reaches: a professional with their own column, a professional
// without a linked record, administration, and the front desk when the practice works alone.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import {
  appointment,
  launchAgain,
  patient,
  practiceField,
  professional,
  seed,
  seededPractice,
  selectCard,
  signInTo,
  signOut,
  waitForCard,
  waitingRoomEntries,
} from './agenda_steps.mjs';
import { clickButton, screenshots } from './shell_steps.mjs';
import { DESK, DOCTOR, OWNER } from './cast.mjs';
import { MINUTE, practiceDate } from './clock.mjs';

const rules = [{ weekdays: [0, 1, 2, 3, 4, 5, 6], start: '09:00', end: '13:00' }];
const GOMEZ = professional({ id: 'gomez', firstName: 'Laura', lastName: 'Gómez', specialties: ['Kinesiología'], color: '#2563eb', rules });
const ALVAREZ = professional({ id: 'alvarez', firstName: 'Martín', lastName: 'Álvarez', specialties: ['Clínica médica'], color: '#d97706', rules });
const ZAPATA = professional({ id: 'zapata', firstName: 'Ana', lastName: 'Zapata', specialties: ['Pediatría'], color: '#7c3aed', rules });
const PEREZ = patient({ dni: '30111222', firstName: 'María', lastName: 'Pérez', phone: '+5491122223333' });
const LOPEZ = patient({ dni: '28444555', firstName: 'Juan', lastName: 'López', phone: '+5491144445555' });
const SOSA = patient({ dni: '33666777', firstName: 'Lucía', lastName: 'Sosa' });

const TODAY = practiceDate();
const now = Date.now();
const docs = [
  GOMEZ,
  ALVAREZ,
  ZAPATA,
  PEREZ,
  LOPEZ,
  SOSA,
  ...appointment({ id: 'g1', pro: GOMEZ, pat: PEREZ, date: TODAY, start: '09:00', status: 'EN_SALA', arrivedAt: now - 5 * MINUTE }),
  ...appointment({ id: 'g2', pro: GOMEZ, pat: SOSA, date: TODAY, start: '10:00' }),
  ...appointment({ id: 'a1', pro: ALVAREZ, pat: LOPEZ, date: TODAY, start: '09:30', status: 'EN_SALA', arrivedAt: now - 20 * MINUTE }),
  ...appointment({ id: 'z1', pro: ZAPATA, pat: SOSA, date: TODAY, start: '11:00' }),
];

// Invited linked (the program requires it) and unlinked in the file afterwards, as an older
// version's data can be.
const UNLINKED = { name: 'Pablo Ibarra', pin: '4444', role: 'MEDICO', professionalId: 'zapata' };

let app;
// Stops the program, runs `sql` on its file and starts it again on the sign-in screen.
async function restartWith(sql) {
  await app.stop({ keepData: true });
  seed(app.dataDir, [], sql);
  app = await launchAgain(app);
  await app.page.setViewport({ width: 1280, height: 820 });
  await app.waitForText('¿Quién atiende?');
}

before(async () => {
  let ids;
  ({ app, ids } = await seededPractice({ docs, people: [DOCTOR, UNLINKED, DESK] }));
  await restartWith(
    `UPDATE docs SET data = json_remove(data, '$.professionalId') WHERE path = 'orgs/local/members/${ids[UNLINKED.name]}';`,
  );
});
after(async () => {
  await app?.stop();
});

const columnNames = () => app.page.$$eval('.col-head .col-name', (heads) => heads.map((head) => head.textContent.trim()));
const cardIds = () => app.page.$$eval('.appt', (cards) => cards.map((card) => card.dataset.id).sort());
const has = async (selector) => (await app.page.$(selector)) !== null;
const hasNewButton = () => has('[data-tour="nuevo-turno"]');

test('a professional with a linked record sees their own column, their own waiting room and no notices', async () => {
  await signInTo(app, DOCTOR);
  await waitForCard(app, 'g1');
  assert.deepEqual(await columnNames(), ['Laura Gómez']);
  assert.deepEqual(await cardIds(), ['g1', 'g2']);
  // their own patients who arrived, each with "Hacer pasar"
  await app.page.waitForSelector('[data-tour="sala"] .wait-row');
  const waiting = await app.page.$$eval('[data-tour="sala"] .wait-row', (rows) =>
    rows.map((row) => [row.querySelector('.wait-entry').dataset.id, row.querySelector('.call-in').textContent]),
  );
  assert.ok(waiting.length > 0 && waiting.every(([id, call]) => id.startsWith('g') && call === 'Hacer pasar'));
  assert.equal(await hasNewButton(), true);
  await selectCard(app, 'g1');
  assert.equal(await has('[data-tour="avisos"]'), false);
  assert.deepEqual(
    await app.page.$$eval('[data-tour="resumen"] span', (spans) => spans.map((span) => span.textContent.trim())),
    ['2 turnos', '1 en sala', '0 atendidos', '0 ausentes'],
  );
  await screenshots(app, 'agenda-medico');
  // one column: the dialog has no list of professionals
  await clickButton(app, '+ Nuevo turno');
  await app.page.waitForSelector('.modal .patient-search');
  const labels = await app.page.$$eval('.modal .field-label', (spans) => spans.map((span) => span.textContent));
  assert.equal(labels.includes('Profesional'), false);
  await app.page.click('.modal-head button');
  await signOut(app);
});

test('a professional without a linked record sees every column and nothing to do', async () => {
  await signInTo(app, UNLINKED);
  await app.page.waitForSelector('.col-head');
  assert.deepEqual(await columnNames(), ['Martín Álvarez', 'Laura Gómez', 'Ana Zapata']);
  assert.deepEqual(await cardIds(), []);
  assert.equal(await hasNewButton(), false);
  assert.equal(await has('[data-tour="sala"]'), false);
  assert.deepEqual(
    await app.page.$$eval('[data-tour="resumen"] span', (spans) => spans.map((span) => span.textContent.trim())),
    ['0 turnos', '0 en sala', '0 atendidos', '0 ausentes'],
  );
  // a press on free space opens nothing
  const box = await (await app.page.$('.prof-col')).boundingBox();
  await app.page.mouse.click(box.x + 40, box.y + 100);
  assert.equal(await has('.modal'), false);
  assert.equal(
    await app.text('.turno-card .muted'),
    'Tocá un turno para ver el detalle. Tocá un espacio libre para dar un turno.',
  );
  await signOut(app);
});

test('administration sees every column, the waiting room with names, and the notices', async () => {
  await signInTo(app, OWNER);
  await waitForCard(app, 'z1');
  assert.deepEqual(await columnNames(), ['Martín Álvarez', 'Laura Gómez', 'Ana Zapata']);
  assert.deepEqual(await cardIds(), ['a1', 'g1', 'g2', 'z1']);
  assert.deepEqual(
    (await waitingRoomEntries(app)).map(({ id, line }) => [id, line]),
    [
      ['a1', 'Álvarez, Martín · turno 09:30'],
      ['g1', 'Gómez, Laura · turno 09:00'],
    ],
  );
  await selectCard(app, 'g1');
  await app.page.waitForSelector('[data-tour="avisos"]');
  await signOut(app);
});

test('working alone, the front desk sees the first professional only, with waiting room and notices', async () => {
  await restartWith(practiceField('settings.soloProfesional', true));

  await signInTo(app, DESK);
  await waitForCard(app, 'a1');
  assert.deepEqual(await columnNames(), ['Martín Álvarez']);
  assert.deepEqual(await cardIds(), ['a1']);
  assert.deepEqual(
    (await waitingRoomEntries(app)).map(({ id, line }) => [id, line]),
    [['a1', 'turno 09:30']],
  );
  await selectCard(app, 'a1');
  await app.page.waitForSelector('[data-tour="avisos"]');
  await screenshots(app, 'agenda-solo');
  await signOut(app);

  // a professional working alone runs their own waiting room and notices
  await signInTo(app, DOCTOR);
  await waitForCard(app, 'g1');
  assert.deepEqual(await columnNames(), ['Laura Gómez']);
  assert.deepEqual(
    (await waitingRoomEntries(app)).map(({ id, line }) => [id, line]),
    [['g1', 'turno 09:00']],
  );
  await selectCard(app, 'g1');
  await app.page.waitForSelector('[data-tour="avisos"]');
});
