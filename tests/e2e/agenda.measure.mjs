// Measures the agenda and the new-appointment dialog on the real window and prints the figures
// (nothing is asserted: the machine's load decides them). The practice has three professionals
// and a year of appointments, twenty a day each; today and tomorrow hold 60 each.
//   - a status change made through the bridge, until its card's class shows it;
//   - moving to the next day and back, until the new day's cards are drawn;
//   - the agenda clock's 30-second tick: what it redraws (no card should change);
//   - opening "Nuevo turno" until the free-start buttons are on screen.
import { existsSync } from 'node:fs';

import {
  appointment,
  patient,
  professional,
  seededPractice,
  showDate,
  signInTo,
  waitForCard,
} from './agenda_steps.mjs';
import { quelvoBin } from './harness.mjs';
import { spread, timeUntil } from './measure_steps.mjs';
import { ok } from './shell_steps.mjs';
import { DESK } from './cast.mjs';
import { addDays, MINUTE, nextDateOn, practiceDate, weekdayOf } from './clock.mjs';

const ROUNDS = 20;
const PER_DAY = 20;

const rules = [{ weekdays: [0, 1, 2, 3, 4, 5, 6], start: '07:00', end: '23:00' }];
const PROS = [
  professional({ id: 'gomez', firstName: 'Laura', lastName: 'Gómez', specialties: ['Kinesiología'], color: '#2563eb', rules }),
  professional({ id: 'alvarez', firstName: 'Martín', lastName: 'Álvarez', specialties: ['Clínica médica'], color: '#d97706', rules }),
  professional({ id: 'zapata', firstName: 'Ana', lastName: 'Zapata', specialties: ['Pediatría'], color: '#7c3aed', rules }),
];
const NAMES = ['Pérez', 'López', 'Sosa', 'Ruiz', 'Benítez', 'Castro', 'Vera', 'Núñez', 'Quiroga', 'Ibarra'];
const PATIENTS = Array.from({ length: 200 }, (_, i) =>
  patient({ dni: String(30_000_000 + i), firstName: `Paciente ${i}`, lastName: NAMES[i % NAMES.length], phone: `+54911${String(40_000_000 + i)}` }),
);

const TODAY = practiceDate();
const TOMORROW = addDays(TODAY, 1);

function statusFor(date, slot) {
  if (date < TODAY) return slot % 7 === 0 ? 'AUSENTE' : 'ATENDIDO';
  if (date > TODAY) return 'RESERVADO';
  return ['RESERVADO', 'CONFIRMADO', 'EN_SALA', 'ATENDIDO'][slot % 4];
}

function aYearOfAppointments() {
  const docs = [];
  let count = 0;
  for (let offset = -182; offset <= 182; offset += 1) {
    const date = addDays(TODAY, offset);
    const busyDay = date === TODAY || date === TOMORROW;
    if (!busyDay && (weekdayOf(date) === 0 || weekdayOf(date) === 6)) continue;
    PROS.forEach((pro, p) => {
      for (let slot = 0; slot < PER_DAY; slot += 1) {
        const minutes = 8 * 60 + slot * 30;
        const start = `${String(Math.floor(minutes / 60)).padStart(2, '0')}:${String(minutes % 60).padStart(2, '0')}`;
        const status = statusFor(date, slot);
        docs.push(
          ...appointment({
            id: `m${date.replaceAll('-', '')}${p}${String(slot).padStart(2, '0')}`,
            pro,
            pat: PATIENTS[(offset * 7 + p * 31 + slot) % PATIENTS.length] ?? PATIENTS[0],
            date,
            start,
            minutes: 15,
            status,
            arrivedAt: status === 'EN_SALA' ? Date.now() - (5 + slot) * MINUTE : null,
          }),
        );
        count += 1;
      }
    });
  }
  return { docs, count };
}


async function statusChanges(app) {
  const ids = await app.page.$$eval('.appt.st-RESERVADO, .appt.st-CONFIRMADO', (cards) => cards.map((card) => card.dataset.id));
  const times = [];
  for (let round = 0; round < ROUNDS; round += 1) {
    const id = ids[round % ids.length];
    // Moves the detail's buttons offer on today's cards: "Confirmó", then "Llegó" and "Deshacer
    // llegada" in turn.
    const current = await app.page.$eval(`.appt[data-id="${id}"]`, (card) =>
      ['RESERVADO', 'CONFIRMADO', 'EN_SALA'].find((status) => card.classList.contains(`st-${status}`)),
    );
    const status = current === 'CONFIRMADO' ? 'EN_SALA' : 'CONFIRMADO';
    times.push(
      await timeUntil(
        app,
        "return window.quelvoHost.call('changeAppointmentStatus', { appointmentId: values.id, status: values.status });",
        "return document.querySelector(`.appt[data-id=\"${values.id}\"]`)?.classList.contains(`st-${values.status}`);",
        { id, status },
      ),
    );
  }
  return times;
}

async function dayMoves(app) {
  const counts = {
    [TODAY]: await app.page.$$eval('.appt', (cards) => cards.length),
  };
  const forward = [];
  const back = [];
  const move = (label, date, count) =>
    timeUntil(
      app,
      `document.querySelector('[aria-label="${label}"]').click();`,
      "return document.querySelector('.date-nav input').value === values.date && document.querySelectorAll('.appt').length === values.count && [...document.querySelectorAll('.appt')].every((card) => card.dataset.id.startsWith(values.prefix));",
      { date, count, prefix: `m${date.replaceAll('-', '')}` },
    );
  await showDate(app, TOMORROW);
  await app.page.waitForFunction((prefix) => document.querySelector('.appt')?.dataset.id.startsWith(prefix), {}, `m${TOMORROW.replaceAll('-', '')}`);
  counts[TOMORROW] = await app.page.$$eval('.appt', (cards) => cards.length);
  await showDate(app, TODAY);
  await waitForCard(app, `m${TODAY.replaceAll('-', '')}000`);
  for (let round = 0; round < ROUNDS; round += 1) {
    forward.push(await move('Día siguiente', TOMORROW, counts[TOMORROW]));
    back.push(await move('Día anterior', TODAY, counts[TODAY]));
  }
  return { forward, back, counts };
}

// Watches the agenda through one tick of its clock and sorts what changed.
async function oneTick(app) {
  return app.page.evaluate(
    () =>
      new Promise((resolve) => {
        const changed = { cards: new Set(), nowLine: 0, waiting: 0, notices: 0, other: new Set() };
        const sort = (node) => {
          const element = node.nodeType === Node.ELEMENT_NODE ? node : node.parentElement;
          if (!element) return;
          if (element.closest('.appt')) changed.cards.add(element.closest('.appt').dataset.id);
          else if (element.closest('.now-line') || element.classList.contains('now-line')) changed.nowLine += 1;
          else if (element.closest('.wait, .detail-wait')) changed.waiting += 1;
          else if (element.closest('.notices')) changed.notices += 1;
          else changed.other.add(element.className || element.tagName);
        };
        const observer = new MutationObserver((records) => records.forEach((record) => sort(record.target)));
        observer.observe(document.querySelector('.agenda'), { subtree: true, childList: true, attributes: true, characterData: true });
        // the clock ticks every 30 s from the agenda's start; 31 s see one tick
        setTimeout(() => {
          observer.disconnect();
          resolve({ ...changed, cards: [...changed.cards], other: [...changed.other] });
        }, 31_000);
      }),
  );
}

async function dialogOpenings(app, date) {
  await showDate(app, date);
  await app.page.waitForSelector('.appt');
  const times = [];
  for (let round = 0; round < ROUNDS; round += 1) {
    times.push(
      await timeUntil(
        app,
        "document.querySelector('[data-tour=\"nuevo-turno\"]').click();",
        "return document.querySelector('.modal .slots .slot') !== null;",
        {},
      ),
    );
    await app.page.click('.modal-head button');
    await app.page.waitForFunction(() => !document.querySelector('.modal'));
  }
  return times;
}

async function main() {
  if (!existsSync(quelvoBin)) {
    console.log(`No encuentro ${quelvoBin}: sin mediciones de la agenda.`);
    return;
  }
  const { docs, count } = aYearOfAppointments();
  const { app } = await seededPractice({ docs: [...PROS, ...PATIENTS, ...docs], people: [DESK] });
  try {
    await app.page.setViewport({ width: 1280, height: 820 });
    await signInTo(app, DESK);
    await waitForCard(app, `m${TODAY.replaceAll('-', '')}000`);
    // a day ahead that is no holiday, for the free starts
    let ahead = null;
    for (let from = 7; !ahead; from += 1) {
      const candidate = nextDateOn([1, 2, 3, 4, 5], from);
      const free = await ok(app, 'getAvailability', { professionalId: 'alvarez', date: candidate, typeId: 'control' });
      if (!free.closedReason && free.slots.length > 0) ahead = candidate;
    }

    console.log(`Agenda: 3 profesionales, ${count} turnos en el año, 60 hoy y 60 mañana`);
    const changes = await statusChanges(app);
    console.log(`  cambio de estado por el puente → clase de la tarjeta: ${spread(changes)} (objetivo ≤ 30 ms)`);
    const { forward, back } = await dayMoves(app);
    console.log(`  día siguiente → sus tarjetas: ${spread(forward)} (objetivo ≤ 50 ms)`);
    console.log(`  día anterior → sus tarjetas: ${spread(back)} (objetivo ≤ 50 ms)`);

    // a patient in the waiting room selected, its notices loaded: the tick alone is watched
    await app.page.click('[data-tour="sala"] .wait-entry');
    await app.page.waitForSelector('[data-tour="avisos"][data-notice]');
    const tick = await oneTick(app);
    const nowLine = tick.nowLine > 0 ? 'se movió' : 'sin cambio (fuera del horario del día o en el mismo minuto)';
    console.log(
      `  tic de 30 s: tarjetas redibujadas ${tick.cards.length}; línea de ahora ${nowLine}; ` +
        `minutos de espera ${tick.waiting > 0 ? 'redibujados' : 'sin cambio'}; ` +
        `avisos ${tick.notices > 0 ? 'elegidos otra vez' : 'sin cambio'}; otros cambios: ${tick.other.join(', ') || 'ninguno'}`,
    );

    const openings = await dialogOpenings(app, ahead);
    console.log(`  "+ Nuevo turno" → botones de horarios libres: ${spread(openings)} (objetivo ≤ 60 ms)`);
  } finally {
    await app.stop();
  }
}

await main();
