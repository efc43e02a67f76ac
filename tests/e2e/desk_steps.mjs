// The front desk's new-appointment dialog and the day's appointments, as the desks of the
// tests on a shared server work them: fill the dialog, press "Dar turno", read how it ended,
// and read or wait for the day's appointments.
import assert from 'node:assert/strict';

import { clickButton, errorLine, ok } from './shell_steps.mjs';

export const dialog = '.modal';

export async function slotTexts(app) {
  await app.page.waitForSelector(`${dialog} .slots .slot`, { timeout: 15_000 });
  return app.page.$$eval(`${dialog} .slots .slot`, (buttons) => buttons.map((b) => b.textContent));
}

// "+ Nuevo turno" on the day shown, the start `hhmm` (by default the first free one) chosen and
// the patient found by DNI; answers the start.
export async function fillNew(app, dni, hhmm = null) {
  await clickButton(app, '+ Nuevo turno');
  await app.page.waitForSelector(`${dialog} .patient-search`);
  const free = await slotTexts(app);
  hhmm ??= free[0];
  assert.ok(free.includes(hhmm), `${hhmm} libre`);
  await app.page.$$eval(`${dialog} .slots .slot`, (buttons, time) => buttons.find((b) => b.textContent === time).click(), hhmm);
  await app.page.type('.patient-search', dni);
  await app.page.keyboard.press('Enter');
  await app.page.waitForSelector(`${dialog} .patient-band`);
  await app.page.waitForFunction((time) => document.querySelector('.modal .slot.chosen')?.textContent === time, {}, hhmm);
  return hhmm;
}

// Presses the dialog's "Dar turno" at once, without waiting for anything on screen first.
export function pressGive(app) {
  return app.page.evaluate(() =>
    [...document.querySelectorAll('.modal button')].find((b) => b.textContent.trim() === 'Dar turno').click(),
  );
}

// What the dialog ended in: 'booked' (closed) or the text of its error line.
export async function outcome(app, timeout = 15_000) {
  await app.page.waitForFunction(
    () => !document.querySelector('.modal') || document.querySelector('.modal .form-error')?.textContent.trim(),
    { timeout },
  );
  if (!(await app.page.$(dialog))) return 'booked';
  return errorLine(app);
}

// The day's appointments that are not cancelled, as the store answers them.
export async function appointmentsOn(app, date) {
  const { docs } = await ok(app, 'store.query', {
    spec: { collection: 'orgs/local/appointments', filters: [{ field: 'localDate', op: '==', value: date }], orders: [] },
  });
  return docs.filter((row) => !row.data.status.startsWith('CANCELADO'));
}

export async function cardIds(app) {
  return app.page.$$eval('.appt', (cards) => cards.map((card) => card.dataset.id).sort());
}

export async function waitForCards(app, ids) {
  await app.page.waitForFunction(
    (wanted) => [...document.querySelectorAll('.appt')].map((card) => card.dataset.id).sort().join() === wanted.join(),
    { timeout: 15_000 },
    [...ids].sort(),
  );
}
