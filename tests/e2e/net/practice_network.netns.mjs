// A practice's network, for real: the server and each computer in a network namespace of their
// own (run.sh builds it), real windows of the front desk on it, and the faults a practice's
// network has, made with nftables: a silent partition (the window keeps answering, the banner
// shows within 5 s, writes are refused with nothing half-written, and the computer catches up
// within 5 s of the link's return), a computer started while the server is silently out of
// reach (it waits and answers, then opens by itself), a booking whose answer is lost after the
// server committed it and one whose request never reached the server (the desk is told the
// truth, "Se guardó" or "No se guardó", while the other desks go on within 5 s), a computer cut
// off while it holds the practice's commit lock (the server frees it within 5 s), PostgreSQL's
// own pg_restore under the running computers, and the figures of a computer on a slow link
// (50 ms ± 25 ms each way): a booking answers within three round trips and 20 ms. Last, the
// server holds every booking that was answered as made (but those the restore took back), and
// no two of one professional's appointments overlap. Run by run.sh, which starts it with the
// network up; not one of the e2e run's files.
import assert from 'node:assert/strict';
import { rmSync } from 'node:fs';
import { after, before, test } from 'node:test';

import { patient, professional, seededPractice, showDate, signInTo } from '../agenda_steps.mjs';
import { DESK } from '../cast.mjs';
import { nextDateOn } from '../clock.mjs';
import { appointmentsOn, fillNew, outcome, pressGive } from '../desk_steps.mjs';
import { screenshots } from '../shell_steps.mjs';
import {
  cut,
  cutAtCommit,
  dumpPractice,
  heal,
  holdCommitLock,
  launchIn,
  median,
  restorePracticeAndRestart,
  roundTrips,
  runIn,
  serverArgs,
  SLOW_SERVER,
  sql,
} from './network.mjs';

const NO_SERVER = 'No hay conexión con el servidor del consultorio; no se guardó nada.';
const UNKNOWN =
  'Se cortó la conexión con el servidor del consultorio antes de su respuesta: todavía no se sabe si se ' +
  'guardó. Apenas el servidor responda, Quelvo te avisa si se guardó o no.';
const TAKEN = 'El horario ya está ocupado';
const WAITING = 'Sin conexión con el servidor del consultorio, reintentando…';

const GOMEZ = professional({
  id: 'gomez',
  firstName: 'Laura',
  lastName: 'Gómez',
  specialties: ['Kinesiología'],
  color: '#2563eb',
  rules: [{ start: '08:00', end: '20:00' }],
});
const CONTROL = {
  path: 'orgs/local/appointmentTypes/control',
  data: { name: 'Control', durationMin: 15, professionalId: 'gomez', onlineBookable: true, active: true },
};
const SOSA = patient({ dni: '33666777', firstName: 'Lucía', lastName: 'Sosa' });
const RUIZ = patient({ dni: '27888999', firstName: 'Pedro', lastName: 'Ruiz' });

const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

const desks = {};
// Every booking answered as made, by id, with whether a restore took it back since.
const answered = new Map();
let day;
let slowDay;

const request = (date, hhmm, who = SOSA) => ({
  professionalId: 'gomez',
  patientDni: who.data.dni,
  startsAt: `${date}T${hhmm}:00-03:00`,
  typeId: 'control',
});

// A call of the page's own, timed in the page: {ms, ok} or {ms, error}.
function timedCall(app, name, args) {
  return app.page.evaluate(
    async (command, commandArgs) => {
      const started = performance.now();
      try {
        const reply = await window.quelvoHost.call(command, commandArgs);
        return { ms: performance.now() - started, ok: reply };
      } catch (error) {
        return { ms: performance.now() - started, error: error.message };
      }
    },
    name,
    args,
  );
}

async function book(app, date, hhmm, who = SOSA) {
  const reply = await timedCall(app, 'bookAppointment', request(date, hhmm, who));
  if (reply.ok) answered.set(reply.ok.appointmentId, true);
  return reply;
}

// How long the window takes to redraw after a click that asks the core nothing: the help
// button opening or closing its panel. The click goes through the window's own thread, so a
// window that waits for anything answers late here.
async function clickRedraw(app) {
  const expanded = () =>
    app.page.evaluate(() => [...document.querySelectorAll('button')].find((b) => b.textContent.includes('Ayuda'))?.getAttribute('aria-expanded'));
  const before = await expanded();
  const started = Date.now();
  await app.page.evaluate(() => [...document.querySelectorAll('button')].find((b) => b.textContent.includes('Ayuda')).click());
  await app.page.waitForFunction(
    (was) => [...document.querySelectorAll('button')].find((b) => b.textContent.includes('Ayuda'))?.getAttribute('aria-expanded') !== was,
    { timeout: 5_000, polling: 'mutation' },
    before,
  );
  return Date.now() - started;
}

// The person closes the booking dialog ("Cancelar") and the notices they have read.
async function closeDialogAndNotices(app) {
  await app.page.evaluate(() => {
    [...document.querySelectorAll('.modal button')].find((b) => b.textContent.trim() === 'Cancelar')?.click();
    document.querySelectorAll('.commit-outcome button').forEach((b) => b.click());
  });
  // What was typed in the dialog is thrown away only when the person says so.
  await app.page.waitForFunction(
    () => [...document.querySelectorAll('.modal button')].some((b) => b.textContent.trim() === 'Cerrar'),
    { timeout: 5_000 },
  );
  await app.page.evaluate(() => [...document.querySelectorAll('.modal button')].find((b) => b.textContent.trim() === 'Cerrar').click());
  await app.page.waitForFunction(() => !document.querySelector('.modal, .commit-outcome'), { timeout: 5_000 });
}

async function startDesk(computer, host) {
  const app = await launchIn(computer, { args: serverArgs('--server', host) });
  desks[computer] = app;
  await app.page.setViewport({ width: 1280, height: 820 });
  await app.waitForText('¿Quién atiende?', 30_000);
  await signInTo(app, DESK);
  return app;
}

// Waits for `condition` (an async function) to hold; answers how long it took.
async function within(ms, condition, what) {
  const started = Date.now();
  while (!(await condition())) {
    if (Date.now() - started > ms) assert.fail(`${what}: no pasó en ${ms} ms`);
    await sleep(50);
  }
  return Date.now() - started;
}

function appointmentsAt(date, hhmm) {
  return Number(
    sql(
      `SELECT count(*) FROM quelvo_docs WHERE parent = 'orgs/local/appointments' ` +
        `AND data::jsonb->>'localDate' = '${date}' AND NOT (data::jsonb->>'status') LIKE 'CANCELADO%' ` +
        `AND to_char(to_timestamp((data::jsonb->'startsAt'->>'__ts')::bigint / 1000) ` +
        `AT TIME ZONE 'America/Argentina/Buenos_Aires', 'HH24:MI') = '${hhmm}'`,
    ),
  );
}

before(async () => {
  // The practice is made on a computer's own file, as a practice starts, then moved to the server.
  const { app: made } = await seededPractice({ docs: [GOMEZ, CONTROL, SOSA, RUIZ], people: [DESK] });
  await made.stop({ keepData: true });
  try {
    runIn('pc1', ['--data-dir', made.dataDir, ...serverArgs('--move-to-server')]);
  } finally {
    rmSync(made.scratch, { recursive: true, force: true });
  }
  await startDesk('pc1');
  await startDesk('pc2');
  await startDesk('slow', SLOW_SERVER);
  for (let from = 2; !day; from += 1) {
    const candidate = nextDateOn([0, 1, 2, 3, 4, 5, 6], from);
    const free = await timedCall(desks.pc1, 'getAvailability', { professionalId: 'gomez', date: candidate, typeId: 'control' });
    if (free.ok && !free.ok.closedReason) day = candidate;
  }
  for (let from = 9; !slowDay; from += 1) {
    const candidate = nextDateOn([0, 1, 2, 3, 4, 5, 6], from);
    const free = await timedCall(desks.pc1, 'getAvailability', { professionalId: 'gomez', date: candidate, typeId: 'control' });
    if (free.ok && !free.ok.closedReason) slowDay = candidate;
  }
});

after(async () => {
  for (const app of Object.values(desks)) await app.stop().catch(() => undefined);
});

test('a silent partition: the window answers, the banner shows within 5 s, writes are refused, and it catches up within 5 s of the link', async () => {
  const { pc1, pc2 } = desks;
  await showDate(pc2, day);
  cut('pc2');
  const cutAt = Date.now();
  const clicks = [await clickRedraw(pc2)];
  // A write sent before the silence is noticed: the window still answers while it waits.
  const writing = timedCall(pc2, 'bookAppointment', request(day, '09:00'));
  await sleep(300);
  clicks.push(await clickRedraw(pc2));
  await pc2.page.waitForSelector('.server-banner', { timeout: 5_000 });
  const banner = Date.now() - cutAt;
  await screenshots(pc2, 'red-particion');
  const write = await writing;
  assert.equal(write.error, NO_SERVER);
  // Once noticed, a write is refused at once.
  const again = await timedCall(pc2, 'bookAppointment', request(day, '09:15'));
  assert.equal(again.error, NO_SERVER);
  assert.ok(again.ms < 500, `rechazo en ${again.ms} ms`);
  clicks.push(await clickRedraw(pc2));
  // The other desks go on as if nothing happened.
  const other = await book(pc1, day, '10:00');
  assert.ok(other.ok, other.error);
  await sleep(1500);

  heal('pc2');
  const caughtUp = await within(
    5_000,
    async () =>
      !(await pc2.page.$('.server-banner')) &&
      (await appointmentsOn(pc2, day)).some((row) => row.id === other.ok.appointmentId),
    'ponerse al día',
  );
  assert.equal(appointmentsAt(day, '09:00') + appointmentsAt(day, '09:15'), 0, 'nada a medias');
  assert.ok(Math.max(...clicks) <= 200, `clics: ${clicks.join(', ')} ms`);
  await clickRedraw(pc2);  // the help panel closed again
  console.log(
    `partición: cartel a los ${banner} ms; clics ${clicks.join(', ')} ms; escritura rechazada a los ` +
      `${Math.round(write.ms)} ms, la siguiente en ${Math.round(again.ms)} ms; la otra computadora reservó en ` +
      `${Math.round(other.ms)} ms; al día ${caughtUp} ms después de volver el enlace`,
  );
});

test('a window started while the server is silently out of reach waits, answers, and opens by itself', async () => {
  cut('pc3');
  let app;
  try {
    app = await launchIn('pc3', { args: serverArgs('--server') });
    await app.waitForText(WAITING, 15_000);
    const info = await timedCall(app, 'db_info', {});
    assert.equal(info.ok?.server?.connected, false);
    assert.ok(info.ms < 1_000, `db_info en ${info.ms} ms`);
    await screenshots(app, 'red-espera');
    heal('pc3');
    const opened = await within(8_000, async () => (await app.text()).includes('¿Quién atiende?'), 'abrirse');
    console.log(`arranque sin servidor: esperó y respondió db_info en ${Math.round(info.ms)} ms; abrió ${opened} ms después de volver el enlace`);
  } finally {
    await app?.stop();
  }
});

test('an answer lost after the server committed: the desk is told it is not known, then "Se guardó"; the others go on', async () => {
  const { pc1, pc2 } = desks;
  await showDate(pc2, day);
  await fillNew(pc2, RUIZ.data.dni, '11:00');
  cutAtCommit('pc2', { requestArrives: true });
  const pressed = Date.now();
  await pressGive(pc2);
  await sleep(200);
  // Another desk books meanwhile, and finds the time pc2's lost answer stands for taken.
  const other = await book(pc1, day, '11:30');
  assert.ok(other.ok, other.error);
  assert.ok(Date.now() - pressed < 5_000);
  const same = await book(pc1, day, '11:00');
  assert.equal(same.error, TAKEN);
  assert.equal(await outcome(pc2, 15_000), UNKNOWN);
  await screenshots(pc2, 'red-sin-respuesta');

  heal('pc2');
  await pc2.page.waitForSelector('.commit-outcome.saved', { timeout: 10_000 });
  assert.match(await pc2.text('.commit-outcome.saved'), /^Se guardó/);
  await screenshots(pc2, 'red-se-guardo');
  assert.equal(appointmentsAt(day, '11:00'), 1);
  for (const row of await appointmentsOn(pc1, day)) {
    if (row.data.patientDni === RUIZ.data.dni) answered.set(row.id, true);  // it was stored
  }
  await closeDialogAndNotices(pc2);
  console.log(`respuesta perdida: la otra computadora reservó en ${Math.round(other.ms)} ms mientras tanto`);
});

test('a booking whose request never reached the server: the desk reads "No se guardó"; the others go on', async () => {
  const { pc1, pc2 } = desks;
  await showDate(pc2, day);
  await fillNew(pc2, RUIZ.data.dni, '12:30');
  cutAtCommit('pc2', { requestArrives: false });
  await pressGive(pc2);
  await sleep(200);
  const other = await book(pc1, day, '13:00');
  assert.ok(other.ok, other.error);
  assert.ok(other.ms < 5_000);
  assert.equal(await outcome(pc2, 15_000), UNKNOWN);
  heal('pc2');
  await pc2.page.waitForSelector('.commit-outcome.lost', { timeout: 10_000 });
  assert.match(await pc2.text('.commit-outcome.lost'), /^No se guardó/);
  await screenshots(pc2, 'red-no-se-guardo');
  assert.equal(appointmentsAt(day, '12:30'), 0);
  await closeDialogAndNotices(pc2);
});

test('a computer cut off while it holds the practice\'s lock frees the others within 5 s', async () => {
  const { pc1 } = desks;
  // The program's role waits a few seconds for a lock and for a computer in a transaction.
  const settings = sql(
    "SELECT array_to_string(setconfig, ',') FROM pg_db_role_setting s JOIN pg_roles r ON r.oid = s.setrole WHERE r.rolname = 'quelvo'",
  );
  assert.match(settings, /lock_timeout=3s/);
  assert.match(settings, /idle_in_transaction_session_timeout=4s/);
  const holder = await holdCommitLock('pc3');
  cut('pc3');
  try {
    const other = await book(pc1, day, '14:00');
    assert.ok(other.ok, other.error);
    assert.ok(other.ms < 5_000, `${other.ms} ms`);
    console.log(`candado tomado por una computadora cortada: la otra reservó en ${Math.round(other.ms)} ms`);
  } finally {
    heal('pc3');
    holder.end();
  }
});

test('pg_restore under the running computers: each notices, loads again, and writes nothing from before', async () => {
  const { pc1, pc2 } = desks;
  const dump = dumpPractice('antes.dump');
  const later = await book(pc1, day, '15:00');
  assert.ok(later.ok, later.error);
  const gone = later.ok.appointmentId;
  await within(5_000, async () => (await appointmentsOn(pc2, day)).some((row) => row.id === gone), 'verlo en la otra');

  for (const app of [pc1, pc2, desks.slow]) {
    await app.page.evaluate(() => {
      window.beforeRestore = true;
    });
  }
  restorePracticeAndRestart(dump);
  answered.set(gone, false);  // the restore took it back
  // Every window loads again by itself (a page that reloaded has lost the mark set on it).
  for (const app of [pc1, pc2, desks.slow]) {
    await app.page.waitForFunction(() => !window.beforeRestore && document.body?.innerText.includes('¿Quién atiende?'), {
      timeout: 30_000,
    });
    await app.waitForBridge();
  }
  await screenshots(pc2, 'red-restaurada');
  await signInTo(pc1, DESK);
  await signInTo(pc2, DESK);
  // "Confirmó" on the booking the server no longer has is refused and writes nothing back.
  const confirmed = await timedCall(pc2, 'changeAppointmentStatus', { appointmentId: gone, status: 'CONFIRMADO' });
  assert.ok(confirmed.error, JSON.stringify(confirmed));
  assert.equal(sql(`SELECT count(*) FROM quelvo_docs WHERE path = 'orgs/local/appointments/${gone}'`), '0');
  // The time is free again, for one of two desks pressing together.
  const both = await Promise.all([book(pc1, day, '15:00', SOSA), book(pc2, day, '15:00', RUIZ)]);
  assert.deepEqual(both.map((reply) => (reply.ok ? 'ok' : reply.error)).sort(), ['ok', TAKEN].sort());
  assert.equal(appointmentsAt(day, '15:00'), 1);
});

test('on a slow link (50 ms ± 25 ms each way) a booking answers within three round trips and 20 ms', async () => {
  const { slow } = desks;
  await signInTo(slow, DESK);  // the restore sent it back to its sign-in
  const trips = roundTrips('slow', SLOW_SERVER, 30);
  const roundTrip = median(trips);
  const times = [];
  for (let minute = 8 * 60; times.length < 14; minute += 15) {
    const hhmm = `${String(Math.floor(minute / 60)).padStart(2, '0')}:${String(minute % 60).padStart(2, '0')}`;
    const reply = await book(slow, slowDay, hhmm);
    assert.ok(reply.ok, reply.error);
    times.push(reply.ms);
  }
  const steady = times.slice(2);  // the first ones read what the computer did not hold yet
  const booking = median(steady);
  const bound = 3 * roundTrip + 20;
  console.log(
    `enlace lento: ida y vuelta mediana ${roundTrip.toFixed(1)} ms (mín ${Math.min(...trips).toFixed(1)}, ` +
      `máx ${Math.max(...trips).toFixed(1)}); "Dar turno" mediana ${booking.toFixed(1)} ms ` +
      `(${(booking / roundTrip).toFixed(2)} idas y vueltas; máx ${Math.max(...steady).toFixed(1)} ms; ` +
      `las dos primeras ${times.slice(0, 2).map((ms) => ms.toFixed(0)).join(' y ')} ms); cota 3 × ida y vuelta + 20 ms = ${bound.toFixed(1)} ms`,
  );
  assert.ok(booking <= bound, `${booking} ms > ${bound} ms`);
});

test('the server holds every booking answered as made, and no two of one professional overlap', async () => {
  for (const [id, kept] of answered) {
    const found = sql(`SELECT count(*) FROM quelvo_docs WHERE path = 'orgs/local/appointments/${id}'`);
    assert.equal(found, kept ? '1' : '0', id);
  }
  const overlaps = sql(
    `WITH live AS (SELECT path, data::jsonb AS d FROM quelvo_docs WHERE parent = 'orgs/local/appointments' ` +
      `AND NOT (data::jsonb->>'status') LIKE 'CANCELADO%' AND NOT (data::jsonb->>'isOverbook')::boolean) ` +
      `SELECT count(*) FROM live a JOIN live b ON a.path < b.path ` +
      `AND a.d->>'professionalId' = b.d->>'professionalId' ` +
      `AND (a.d->'startsAt'->>'__ts')::bigint < (b.d->'endsAt'->>'__ts')::bigint ` +
      `AND (b.d->'startsAt'->>'__ts')::bigint < (a.d->'endsAt'->>'__ts')::bigint`,
  );
  assert.equal(overlaps, '0');
  console.log(`reservas contestadas como hechas: ${[...answered.values()].filter(Boolean).length}, todas en el servidor; ninguna superpuesta`);
});
