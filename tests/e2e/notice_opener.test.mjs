// Notices that really left, on the real window: on a computer whose link opener fails (as
// xdg-open does where no browser is found) a notice marks nothing and its row says so; once the
// opener works, one press writes one mark, a second press of the same notice none, and "Quitar
// marca" takes it back (kept on record with who did it). A patient who did not accept reminders
// gets no WhatsApp reminder, and says why. A day the practice closed shows in the agenda and in
// the round, whose rows then ask for each cancellation; so does 1 January.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import {
  appointment,
  appointmentDoc,
  fakeOpener,
  patient,
  professional,
  seededPractice,
  showDate,
  signInTo,
  signOut,
} from './agenda_steps.mjs';
import { ok, screenshots } from './shell_steps.mjs';
import { DESK, OWNER } from './cast.mjs';
import { addDays, practiceDate } from './clock.mjs';

const GOMEZ = professional({ id: 'gomez', firstName: 'Laura', lastName: 'Gómez', color: '#2563eb' });
const TOMORROW = addDays(practiceDate(), 1);
const CLOSED = addDays(practiceDate(), 5);

const ACCEPTS = patient({ dni: '30111222', firstName: 'Marta', lastName: 'Suárez', phone: '+5491155551234' });
const DECLINED = patient({ dni: '30111333', firstName: 'Hugo', lastName: 'Rojas', phone: '+5491155554321' });
DECLINED.data.whatsappOptInAt = null;
const LATER = patient({ dni: '30111444', firstName: 'Inés', lastName: 'Ramírez', phone: '+5491155559876' });

const docs = [
  GOMEZ,
  ACCEPTS,
  DECLINED,
  LATER,
  ...appointment({ id: 'a1', pro: GOMEZ, pat: ACCEPTS, date: TOMORROW, start: '09:00' }),
  ...appointment({ id: 'a2', pro: GOMEZ, pat: DECLINED, date: TOMORROW, start: '09:15' }),
  ...appointment({ id: 'c1', pro: GOMEZ, pat: LATER, date: CLOSED, start: '10:00' }),
];

let app;
let opener;
before(async () => {
  opener = fakeOpener();
  ({ app } = await seededPractice({ docs, people: [DESK], env: opener.env }));
  await app.page.setViewport({ width: 1280, height: 820 });
  // Administración closes a day that already has an appointment.
  await signInTo(app, OWNER);
  await ok(app, 'addClosedDay', { date: CLOSED, name: 'Pintura' });
  await signOut(app);
  await signInTo(app, DESK);
});
after(async () => {
  await app?.stop();
  opener?.remove();
});

const row = (id) => `.round-row[data-id="${id}"]`;
const rowButtons = (id) =>
  app.page.$$eval(`${row(id)} .notice-links button`, (buttons) => buttons.map((button) => button.textContent.trim()));
const counts = () => app.page.$eval('.round-counts', (line) => line.textContent);
const pressWhatsapp = (id) =>
  app.page.$eval(row(id), (line) => [...line.querySelectorAll('.notice-links button')].find((b) => b.textContent.includes('WhatsApp')).click());

async function openRound() {
  await app.page.click('.notices-button');
  await app.page.waitForSelector('.round-list', { timeout: 15_000 });
}

async function waitForMarks(id, count) {
  await app.page.waitForFunction(
    (selector, wanted) => document.querySelectorAll(`${selector} .notice-marks li`).length === wanted,
    { timeout: 15_000 },
    row(id),
    count,
  );
}

test('a notice the computer could not open marks nothing and says so', async () => {
  await openRound();
  assert.equal(await counts(), '2 turnos · 0 avisados');
  assert.deepEqual(await rowButtons('a1'), ['💬 Avisar por WhatsApp', '📱 SMS']);
  // no consent: no WhatsApp reminder, and why; SMS stays
  assert.deepEqual(await rowButtons('a2'), ['📱 SMS']);
  assert.equal(await app.text(`${row('a2')} .round-phone-note`), 'No aceptó recordatorios por WhatsApp: avisale por SMS o mail.');

  opener.fail();
  const before = opener.opened().length;
  await pressWhatsapp('a1');
  await app.page.waitForSelector(`${row('a1')} .round-failure`, { timeout: 15_000 });
  assert.match(await app.text(`${row('a1')} .round-failure`), /^Esta computadora no pudo abrir el enlace: .+ No quedó marcado como enviado\.$/);
  assert.equal(opener.opened().length, before + 1, 'the opener was asked');
  assert.equal((await appointmentDoc(app, 'a1')).noticesSent, undefined);
  assert.equal(await counts(), '2 turnos · 0 avisados');
  assert.equal(await app.page.$(`${row('a1')} .notice-marks li`), null);
  await screenshots(app, 'notice-opener-failed');
});

test('once the opener works, one press writes one mark, and "Quitar marca" takes it back', async () => {
  opener.succeed();
  const before = opener.opened().length;
  // two presses in quick succession: the second waits for the first, and marks nothing more
  await app.page.$eval(row('a1'), (line) => {
    const whatsapp = [...line.querySelectorAll('.notice-links button')].find((b) => b.textContent.includes('WhatsApp'));
    whatsapp.click();
    whatsapp.click();
  });
  await waitForMarks('a1', 1);
  assert.equal(await app.page.$(`${row('a1')} .round-failure`), null);
  assert.equal(opener.opened().length, before + 1);
  assert.match(await app.text(`${row('a1')} .notice-marks .mark-label`), new RegExp(`^✓ Recordatorio por WhatsApp · \\d\\d:\\d\\d · ${DESK.name}$`));
  assert.equal(await counts(), '2 turnos · 1 avisado');
  // the same notice again opens again, and keeps its one mark
  await pressWhatsapp('a1');
  await app.page.waitForFunction(() => true);
  await new Promise((done) => setTimeout(done, 700));
  assert.equal((await appointmentDoc(app, 'a1')).noticesSent.length, 1);
  await screenshots(app, 'notice-opener-marked');

  await app.page.$eval(`${row('a1')} button.unmark`, (button) => button.click());
  await waitForMarks('a1', 0);
  assert.equal(await counts(), '2 turnos · 0 avisados');
  const [kept] = (await appointmentDoc(app, 'a1')).noticesSent;
  assert.equal(kept.kind, 'RECORDATORIO');
  assert.equal(kept.removedByName, DESK.name);
  assert.ok(kept.removedAt.__ts >= kept.at.__ts);
});

test('a closed day asks for each cancellation in the round and shows its band in the agenda', async () => {
  await app.page.$eval('.notice-round .date-field', (input, value) => {
    input.value = value;
    input.dispatchEvent(new Event('input', { bubbles: true }));
  }, CLOSED);
  await app.page.waitForSelector('.notice-round .closed-band', { timeout: 15_000 });
  assert.match(await app.text('.notice-round .closed-band'), /^Día cerrado: Pintura\./);
  await app.page.waitForSelector(row('c1'));
  assert.equal(await app.page.$eval(row('c1'), (line) => line.dataset.notice), 'CANCELACION');
  assert.equal(await app.text(`${row('c1')} .round-note`), 'Día cerrado (Pintura) — avisar cancelación');
  await screenshots(app, 'notice-round-closed-day');
  await app.page.click('.modal-head button');
  await app.page.waitForFunction(() => !document.querySelector('.modal'));

  await showDate(app, CLOSED);
  await app.page.waitForSelector('.agenda-closed', { timeout: 15_000 });
  assert.match(await app.text('.agenda-closed'), /^Pintura: el consultorio no atiende este día\. Los turnos que quedaron/);
  await screenshots(app, 'agenda-closed-day');
  const newYear = `${Number(practiceDate().slice(0, 4)) + 1}-01-01`;
  await showDate(app, newYear);
  await app.page.waitForFunction(() => document.querySelector('.agenda-closed')?.textContent.startsWith('Año Nuevo:'), { timeout: 15_000 });
});
