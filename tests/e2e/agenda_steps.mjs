// Steps the agenda's and the booking dialog's end-to-end tests share: a practice set up through
// the program's own commands, then professionals, patients and appointments written into its
// database file the way earlier runs of the program would have left them; dates and times in
// the practice zone; and reading the agenda's screen back.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { launch } from './harness.mjs';
import { choosePerson, clickButton, documentAt, ok, waitForFrame } from './shell_steps.mjs';
import { OWNER } from './cast.mjs';
import { MINUTE, two, zonedMillis } from './clock.mjs';

// ---- Records as the program stores them ----

const ts = (millis) => ({ __ts: millis });
const ALL_WEEK = [0, 1, 2, 3, 4, 5, 6];

export function professional({ id, firstName, lastName, specialties = [], color, rules = [], insurers = {} }) {
  return {
    path: `orgs/local/professionals/${id}`,
    data: {
      firstName,
      lastName,
      specialties,
      color,
      onlineBooking: false,
      active: true,
      schedule: rules.flatMap(({ weekdays = ALL_WEEK, start, end, slotMin = 15, maxOverbooks = 2 }) =>
        weekdays.map((weekday) => ({ weekday, start, end, slotMin, maxOverbooks, validFrom: '2020-01-01' })),
      ),
      insurers,
    },
  };
}

function searchTokens(...texts) {
  const tokens = [];
  for (const text of texts) {
    const words = text.normalize('NFD').replace(/[\u0300-\u036f]/g, '').toLowerCase().split(/\s+/);
    for (const word of words.filter(Boolean)) {
      for (let length = 2; length <= Math.min(word.length, 15); length += 1) {
        const token = word.slice(0, length);
        if (!tokens.includes(token)) tokens.push(token);
      }
    }
  }
  return tokens;
}

export function patient({ dni, firstName, lastName, phone = null, email = null, insurer = null, noShowCount = 0 }) {
  const at = Date.now() - 30 * 24 * 60 * MINUTE;
  return {
    path: `orgs/local/patients/${dni}`,
    data: {
      dni,
      firstName,
      lastName,
      phoneE164: phone,
      email,
      insurerId: insurer?.id ?? null,
      insurerName: insurer?.name ?? null,
      plan: null,
      memberNumber: insurer?.memberNumber ?? null,
      isPrivate: insurer === null,
      searchTokens: searchTokens(firstName, lastName, dni),
      whatsappOptInAt: phone ? ts(at) : null,
      dataConsentAt: ts(at),
      noShowCount,
      createdAt: ts(at),
    },
  };
}

const STAMPS = { CONFIRMADO: 'confirmedAt', EN_SALA: 'arrivedAt', EN_ATENCION: 'calledAt', ATENDIDO: 'finishedAt' };

function lockCell(millis) {
  const d = new Date(millis);
  return `${d.getUTCFullYear()}${two(d.getUTCMonth() + 1)}${two(d.getUTCDate())}${two(d.getUTCHours())}${two(d.getUTCMinutes())}`;
}

/**
 * An appointment with its slot locks, as booking and the later status changes leave it.
 * `pro` and `pat` are records made by professional() and patient().
 */
export function appointment({
  id,
  pro,
  pat,
  date,
  start,
  minutes = 15,
  status = 'RESERVADO',
  isOverbook = false,
  typeName = 'Consulta',
  copay = null,
  reason = null,
  arrivedAt = null,
  cancelReason = null,
}) {
  const startsAt = zonedMillis(date, start);
  const endsAt = startsAt + minutes * MINUTE;
  const professionalId = pro.path.split('/').pop();
  const cancelled = status.startsWith('CANCELADO');
  const lockIds = [];
  if (!isOverbook) {
    for (let cell = startsAt; cell < endsAt; cell += 5 * MINUTE) lockIds.push(`${professionalId}_${lockCell(cell)}`);
  }
  const booked = Math.min(Date.now(), startsAt) - 2 * 24 * 60 * MINUTE;
  const data = {
    professionalId,
    professionalName: `${pro.data.lastName}, ${pro.data.firstName}`,
    patientDni: pat.data.dni,
    patientName: `${pat.data.lastName}, ${pat.data.firstName}`,
    patientPhone: pat.data.phoneE164,
    typeId: null,
    typeName,
    room: null,
    startsAt: ts(startsAt),
    endsAt: ts(endsAt),
    localDate: date,
    status,
    source: 'SECRETARIA',
    isOverbook,
    lockIds: cancelled ? [] : lockIds,
    insurerId: pat.data.insurerId,
    insurerName: pat.data.insurerName ?? 'Particular',
    memberNumber: pat.data.memberNumber,
    copay,
    reason,
    reminderDueAt: ts(startsAt - 24 * 60 * MINUTE),
    reminderSentAt: null,
    createdBy: 'seed',
    updatedBy: 'seed',
    createdAt: ts(booked),
    updatedAt: ts(booked),
  };
  if (STAMPS[status]) data[STAMPS[status]] = ts(status === 'EN_SALA' && arrivedAt ? arrivedAt : booked);
  if (arrivedAt) data.arrivedAt = ts(arrivedAt);
  if (cancelled) data.cancelReason = cancelReason;
  const docs = [{ path: `orgs/local/appointments/${id}`, data }];
  if (!cancelled) {
    for (const lockId of lockIds) {
      docs.push({ path: `orgs/local/slotLocks/${lockId}`, data: { appointmentId: id, createdAt: ts(booked) } });
    }
  }
  return docs;
}

// ---- The database file ----

function sqlText(text) {
  return `'${text.replace(/'/g, "''")}'`;
}

/** Writes `docs` ([{path, data}]) into the stopped program's database, replacing equal paths. */
export function seed(dataDir, docs, extraSql = '') {
  const rows = docs.map(({ path, data }) => `(${sqlText(path)}, ${sqlText(JSON.stringify(data))})`);
  const statements = ['BEGIN;'];
  for (let i = 0; i < rows.length; i += 500) {
    statements.push(`INSERT OR REPLACE INTO docs (path, data) VALUES ${rows.slice(i, i + 500).join(',\n')};`);
  }
  statements.push(extraSql, 'COMMIT;');
  const file = join(dataDir, 'seed.sql');
  writeFileSync(file, statements.join('\n'));
  execFileSync('sqlite3', [join(dataDir, 'quelvo.db'), `.read ${file}`]);
}

/** SQL that sets one field of the practice document. */
export function practiceField(path, jsonValue) {
  return `UPDATE docs SET data = json_set(data, '$.${path}', json(${sqlText(JSON.stringify(jsonValue))})) WHERE path = 'orgs/local';`;
}

/**
 * Starts the program again on the data folder of a stopped one, with `args` added to its
 * command line; the new run owns that folder, so its `stop()` removes it.
 */
export async function launchAgain(stopped, env = {}, args = []) {
  const next = await launch({ dataDir: stopped.dataDir, env, args });
  rmSync(next.scratch, { recursive: true, force: true });
  next.scratch = stopped.scratch;
  return next;
}

/**
 * A practice made by first-run setup with the starter catalog, its owner and the given people,
 * and then `docs` written into its database. Answers the program running on it (with `args` on
 * its command line) at the sign-in screen, and the member ids by name.
 */
export async function seededPractice({ docs, people = [], extraSql = '', practice = {}, env = {}, args = [] }) {
  const first = await launch();
  const { dataDir } = first;
  let app = first;
  let ownerId;
  try {
    await app.waitForText('Paso 1 de 3');
    await ok(app, 'createPractice', {
      practice: { name: 'Consultorio Norte', phone: '11 4444-5555', address: 'Av. Rivadavia 1234, CABA', email: '', ...practice },
      solo: false,
      catalog: true,
      professional: { firstName: '', lastName: '', specialty: '', licenseNational: '' },
    });
    ownerId = await ok(app, 'createOwner', { fullName: OWNER.name, pin: OWNER.pin });
  } finally {
    await app.stop({ keepData: true });
  }
  seed(dataDir, docs, extraSql);

  app = await launchAgain(first, env, args);
  // The bridge answers before the page's boot has opened the data; the sign-in screen (the
  // picker, or the PIN pad when only the owner can sign in) shows once it has.
  await app.page.waitForFunction(() => /¿Quién atiende\?|Tu PIN:/.test(document.body?.innerText ?? ''), {
    timeout: 20_000,
  });
  const ids = { [OWNER.name]: ownerId };
  await ok(app, 'signInWithPin', { uid: ownerId, pin: OWNER.pin });
  for (const person of people) {
    const args = { fullName: person.name, pin: person.pin, role: person.role };
    if (person.professionalId) args.professionalId = person.professionalId;
    ids[person.name] = (await ok(app, 'inviteMember', args)).uid;
  }
  await ok(app, 'endSession');
  await app.page.reload();
  await app.waitForBridge();
  await app.waitForText('¿Quién atiende?');
  return { app, ids };
}

// ---- The agenda on screen ----

export async function signInTo(app, person) {
  await choosePerson(app, person.name);
  await app.page.keyboard.type(person.pin);
  await waitForFrame(app);
  await app.page.waitForSelector('.agenda .agenda-toolbar', { visible: true, timeout: 15_000 });
}

export async function signOut(app) {
  await clickButton(app, 'Cambiar de persona');
  await app.waitForText('¿Quién atiende?');
}

/** Waits until the agenda shows `iso` and its grid (or its empty line) is drawn. */
export async function showDate(app, iso) {
  await app.page.$eval(
    '.date-nav input[type=date]',
    (input, value) => {
      input.value = value;
      input.dispatchEvent(new Event('change', { bubbles: true }));
    },
    iso,
  );
  await app.page.waitForFunction((value) => document.querySelector('.date-nav input')?.value === value, {}, iso);
}

export function cardSelector(id) {
  return `.appt[data-id="${id}"]`;
}

export async function waitForCard(app, id, status) {
  try {
    await app.page.waitForFunction(
      (selector, wanted) => {
        const card = document.querySelector(selector);
        return card && (!wanted || card.classList.contains(`st-${wanted}`));
      },
      { timeout: 15_000 },
      cardSelector(id),
      status ?? null,
    );
  } catch (error) {
    const card = await app.page.$eval(cardSelector(id), (element) => element.className).catch(() => 'sin tarjeta');
    const detail = await app.text('.turno-card').catch(() => '');
    error.message += `\n--- tarjeta ${id}: ${card}\n--- Turno: ${detail}`;
    throw error;
  }
}

export async function cardStatus(app, id) {
  return app.page.$eval(cardSelector(id), (card) =>
    [...card.classList].find((name) => name.startsWith('st-'))?.slice(3),
  );
}

export async function figures(app) {
  return app.page.$$eval('[data-tour="resumen"] span', (spans) => spans.map((span) => span.textContent.trim()));
}

export async function waitingRoomEntries(app) {
  return app.page.$$eval('[data-tour="sala"] .wait-entry', (entries) =>
    entries.map((entry) => ({
      id: entry.dataset.id,
      name: entry.querySelector('strong').textContent,
      line: entry.querySelector('.muted').textContent,
      wait: entry.querySelector('.wait').textContent,
      waitClass: entry.querySelector('.wait').className,
    })),
  );
}

/** Presses the card near its start time, the part an overbook beside it never covers. */
export async function selectCard(app, id) {
  const card = await app.page.waitForSelector(cardSelector(id), { timeout: 15_000 });
  await card.click({ offset: { x: 16, y: 8 } });
  await app.page.waitForFunction(
    (selector) => document.querySelector(selector)?.classList.contains('selected') && document.querySelector('.detail'),
    { timeout: 15_000 },
    cardSelector(id),
  );
}

export async function appointmentDoc(app, id) {
  const snapshot = await documentAt(app, `orgs/local/appointments/${id}`);
  assert.ok(snapshot.exists, `falta el turno ${id}`);
  return snapshot.data;
}

/**
 * A stand-in for the system's link opener: the program's host opens outside links with
 * xdg-open, looked up on PATH at each link, so one placed first on PATH records each address
 * instead of opening it. It answers as xdg-open does: 0 when it opened, or, after `fail()`, 3
 * (what xdg-open answers on a computer with no browser), until `succeed()`. Only the test's
 * own program gets this PATH; the script lives in a temporary folder that `remove()` deletes.
 */
export function fakeOpener() {
  const dir = mkdtempSync(join(tmpdir(), 'quelvo-opener-'));
  const log = join(dir, 'opened.txt');
  const script = join(dir, 'xdg-open');
  const write = (status) =>
    writeFileSync(script, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${log}'\nexit ${status}\n`, { mode: 0o755 });
  write(0);
  return {
    env: { PATH: `${dir}:${process.env.PATH}` },
    opened: () => (existsSync(log) ? readFileSync(log, 'utf8').split('\n').filter(Boolean) : []),
    fail: () => write(3),
    succeed: () => write(0),
    remove: () => rmSync(dir, { recursive: true, force: true }),
  };
}
