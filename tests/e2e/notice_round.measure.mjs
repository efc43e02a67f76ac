// Measures the round of notices on the real window and prints the figures (nothing is
// asserted: the machine's load decides them). Tomorrow holds 80 appointments, four
// professionals with twenty each, among two months of others, with their replies: a quarter
// confirmed, one in ten cancelled by the patient (its freed time offered to the waiting list), the
// rest unconfirmed past the practice's point; links open in a recording stand-in for the
// system's opener.
//   - "📨 Avisos" pressed, until the 80 rows are drawn (the target: within 100 ms);
//   - Enter on a row, until its mark is drawn and the next row is selected.
import {
  appointment,
  fakeOpener,
  patient,
  practiceField,
  professional,
  seededPractice,
  signInTo,
} from './agenda_steps.mjs';
import { quelvoBin } from './harness.mjs';
import { spread, timeUntil } from './measure_steps.mjs';
import { DESK } from './cast.mjs';
import { addDays, practiceDate } from './clock.mjs';

const ROUNDS = 15;
const PER_DAY = 20;
const PROS = ['Gómez', 'Álvarez', 'Zapata', 'Ibarra'].map((lastName, p) =>
  professional({ id: `pro${p}`, firstName: 'Laura', lastName, specialties: ['Clínica médica'], color: '#2563eb' }),
);
const PATIENTS = Array.from({ length: 200 }, (_, i) =>
  patient({ dni: String(30_000_000 + i), firstName: `Paciente ${i}`, lastName: 'Pérez', phone: `+54911${String(40_000_000 + i)}` }),
);
const TOMORROW = addDays(practiceDate(), 1);

// Tomorrow's answers: a quarter confirmed, one in ten cancelled by the patient.
function replyOf(slot) {
  if (slot % 10 === 3) return 'CANCELADO_PACIENTE';
  return slot % 4 === 1 ? 'CONFIRMADO' : 'RESERVADO';
}

// Five patients waiting for any professional, so each freed time lists them.
const WAITING = Array.from({ length: 5 }, (_, i) => ({
  path: `orgs/local/waitlist/w${i}`,
  data: {
    patientDni: PATIENTS[i].data.dni,
    patientName: `Pérez, Paciente ${i}`,
    professionalId: null,
    professionalName: null,
    typeId: null,
    typeName: null,
    durationMin: null,
    fromDate: null,
    toDate: null,
    weekdays: [],
    fromTime: null,
    toTime: null,
    note: null,
    createdBy: 'seed',
    createdAt: { __ts: Date.now() - (i + 1) * 3_600_000 },
  },
}));

function appointments() {
  const docs = [];
  for (let offset = -30; offset <= 30; offset += 1) {
    const date = addDays(practiceDate(), offset);
    PROS.forEach((pro, p) => {
      for (let slot = 0; slot < PER_DAY; slot += 1) {
        const minutes = 8 * 60 + slot * 30;
        const start = `${String(Math.floor(minutes / 60)).padStart(2, '0')}:${String(minutes % 60).padStart(2, '0')}`;
        docs.push(
          ...appointment({
            id: `n${date.replaceAll('-', '')}${p}${String(slot).padStart(2, '0')}`,
            pro,
            pat: PATIENTS[(offset * 7 + p * 31 + slot + 210) % PATIENTS.length],
            date,
            start,
            status: offset < 0 ? 'ATENDIDO' : offset > 1 ? 'RESERVADO' : replyOf(slot),
          }),
        );
      }
    });
  }
  return docs;
}


async function openings(app) {
  const times = [];
  for (let round = 0; round < ROUNDS; round += 1) {
    times.push(
      await timeUntil(
        app,
        "[...document.querySelectorAll('button')].find((b) => b.textContent.trim() === '📨 Avisos').click();",
        "return document.querySelectorAll('.round-row').length === values.rows;",
        { rows: PROS.length * PER_DAY },
      ),
    );
    await app.page.click('.modal-head button');
    await app.page.waitForFunction(() => !document.querySelector('.modal'));
  }
  return times;
}

async function enters(app) {
  await app.page.evaluate(() =>
    [...document.querySelectorAll('button')].find((b) => b.textContent.trim() === '📨 Avisos').click(),
  );
  await app.page.waitForSelector('.round-row');
  await app.page.keyboard.press('ArrowDown');
  const times = [];
  for (let round = 0; round < ROUNDS; round += 1) {
    const id = await app.page.$eval('.round-row.selected', (row) => row.dataset.id);
    const marks = await app.page.$$eval(`.round-row[data-id="${id}"] .notice-marks li`, (items) => items.length);
    times.push(
      await timeUntil(
        app,
        "document.querySelector('.round-list').dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true }));",
        "return document.querySelectorAll(`.round-row[data-id=\"${values.id}\"] .notice-marks li`).length === values.marks + 1;",
        { id, marks },
      ),
    );
  }
  return times;
}

const opener = fakeOpener();
const docs = [...PROS, ...PATIENTS, ...WAITING, ...appointments()];
const { app } = await seededPractice({
  docs,
  people: [DESK],
  env: opener.env,
  extraSql: practiceField('settings.confirmationHoursBefore', 48),
});
try {
  await app.page.setViewport({ width: 1280, height: 820 });
  await signInTo(app, DESK);
  const opened = await openings(app);
  const sent = await enters(app);
  console.log(`programa: ${quelvoBin}`);
  console.log(`mañana (${TOMORROW}): ${PROS.length * PER_DAY} turnos, con sus respuestas y 5 en lista de espera`);
  console.log(`«📨 Avisos» hasta las ${PROS.length * PER_DAY} filas dibujadas (${ROUNDS} veces): ${spread(opened)} (objetivo: 100 ms)`);
  console.log(`Enter hasta la marca dibujada (${ROUNDS} veces): ${spread(sent)}`);
  console.log(`enlaces abiertos: ${opener.opened().length}`);
} finally {
  await app.stop();
  opener.remove();
}
