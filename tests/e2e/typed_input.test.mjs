// What is typed is what is kept, on the real window with real keys: dates typed digit by digit
// into every date and month field (a day above 12, January, December, 29 February) and read back;
// the phones front desks actually write, through the quick registration, stored by Argentina's
// numbering plan or refused beside the field; a DNI written as on the card.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { documentAt, screenshots } from './shell_steps.mjs';
import { openAdmin } from './admin_steps.mjs';
import { patient, professional, seededPractice, showDate, signInTo, signOut } from './agenda_steps.mjs';
import { DESK, OWNER } from './cast.mjs';
import { addDays, practiceDate } from './clock.mjs';

const GOMEZ = professional({
  id: 'gomez',
  firstName: 'Laura',
  lastName: 'Gómez',
  color: '#2563eb',
  rules: [{ start: '08:00', end: '20:00', slotMin: 15 }],
});

const ON_FILE = patient({ dni: '20804880', firstName: 'Rosa', lastName: 'Quiroga', phone: '+5491155550000' });

let app;
before(async () => {
  ({ app } = await seededPractice({ docs: [GOMEZ, ON_FILE], people: [DESK] }));
  await app.page.setViewport({ width: 1280, height: 820 });
  await signInTo(app, DESK);
});
after(async () => {
  await app?.stop();
});

/** Clicks the field's first part (the day, or the month of a month field) and types `digits` as keys. */
async function typeDate(selector, digits) {
  const field = await app.page.waitForSelector(selector, { timeout: 15_000 });
  // A form that has just opened may still move as what it lists comes in: the click goes
  // where the field stands once it stays put, and the keys only once it has the focus.
  await app.page.waitForFunction(
    (s) =>
      new Promise((resolve) => {
        const top = () => document.querySelector(s)?.getBoundingClientRect().top;
        const before = top();
        requestAnimationFrame(() => requestAnimationFrame(() => resolve(before === top())));
      }),
    { timeout: 10_000 },
    selector,
  );
  const box = await field.boundingBox();
  await app.page.mouse.click(box.x + 14, box.y + box.height / 2);
  await app.page.waitForFunction((s) => document.activeElement === document.querySelector(s), { timeout: 5_000 }, selector);
  for (const digit of digits) await app.page.keyboard.press(digit);
  // leaving the field: what stays is what was typed
  await app.page.keyboard.press('Tab');
}

const valueOf = (selector) => app.page.$eval(selector, (input) => input.value);

// The field's value once the page has drawn what the last key did (a redraw may come a frame
// later); still the value it has after a few seconds when that is something else.
async function settledValue(selector, expected) {
  await app.page
    .waitForFunction((s, e) => document.querySelector(s)?.value === e, { timeout: 3_000 }, selector, expected)
    .catch(() => {});
  return valueOf(selector);
}

const DATES = [
  { keys: '15012027', iso: '2027-01-15', heading: 'Viernes 15 de enero' },
  { keys: '31122027', iso: '2027-12-31', heading: 'Viernes 31 de diciembre' },
  { keys: '29022028', iso: '2028-02-29', heading: 'Martes 29 de febrero' },
  { keys: '13072026', iso: '2026-07-13', heading: 'Lunes 13 de julio' },
];

test('the agenda keeps the date typed key by key', async () => {
  for (const { keys, iso, heading } of DATES) {
    await typeDate('.agenda-toolbar .date-field', keys);
    assert.equal(await settledValue('.agenda-toolbar .date-field', iso), iso, keys);
    await app.page.waitForFunction((text) => document.querySelector('.day-heading')?.textContent === text, { timeout: 10_000 }, heading);
  }
  await screenshots(app, 'typed-agenda-date');
});

test('the new-appointment dialog keeps the date typed and offers that day', async () => {
  await app.page.click('[data-tour="nuevo-turno"]');
  await app.page.waitForSelector('.modal .date-step input');
  for (const { keys, iso } of DATES) {
    await typeDate('.modal .date-step input', keys);
    assert.equal(await settledValue('.modal .date-step input', iso), iso, keys);
  }
  // the free starts shown are those of the day typed (a professional who works every day)
  const day = addDays(practiceDate(), 9);
  const [y, m, d] = day.split('-');
  await typeDate('.modal .date-step input', `${d}${m}${y}`);
  assert.equal(await settledValue('.modal .date-step input', day), day);
  await app.page.waitForSelector('.modal .slot', { timeout: 15_000 });
  await screenshots(app, 'typed-dialog-date');
  await app.page.click('.modal-head button');
  await app.page.waitForFunction(() => !document.querySelector('.modal'));
});

test('the round of notices keeps the date typed', async () => {
  await app.page.click('.notices-button');
  await app.page.waitForSelector('.notice-round .date-field');
  await app.page.waitForSelector('.notice-round .round-list, .notice-round .round-empty', { timeout: 15_000 });
  for (const { keys, iso, heading } of DATES) {
    await typeDate('.notice-round .date-field', keys);
    assert.equal(await settledValue('.notice-round .date-field', iso), iso, keys);
    await app.page.waitForFunction(
      (text) => document.querySelector('.notice-round .day-heading')?.textContent === text,
      { timeout: 10_000 },
      heading,
    );
  }
  await app.page.click('.modal-head button');
  await app.page.waitForFunction(() => !document.querySelector('.modal'));
});

test('Informes keeps the month typed, and the arrows step it', async () => {
  await app.page.evaluate(() => [...document.querySelectorAll('button')].find((b) => b.textContent.trim() === 'Informes').click());
  const month = '.report-controls .month-field';
  await app.page.waitForSelector('.report-screen .report-total, .report-screen .report-empty', { timeout: 30_000 });
  for (const [keys, value, heading] of [
    ['01/2027', '01/2027', 'enero de 2027'],
    ['122027', '12/2027', 'diciembre de 2027'],
    ['2/2028', '02/2028', 'febrero de 2028'],
  ]) {
    await app.page.click(month, { clickCount: 3 });
    await app.page.keyboard.type(keys);
    await app.page.keyboard.press('Tab');
    assert.equal(await settledValue(month, value), value, keys);
    await app.page.waitForFunction((text) => document.querySelector('.report-screen')?.textContent.includes(text), { timeout: 15_000 }, heading);
  }
  // half typed and left: the month shown before stays
  await app.page.click(month, { clickCount: 3 });
  await app.page.keyboard.type('03/20');
  await app.page.keyboard.press('Tab');
  assert.equal(await settledValue(month, '02/2028'), '02/2028');
  await app.page.focus(month);
  await app.page.keyboard.press('ArrowUp');
  assert.equal(await settledValue(month, '03/2028'), '03/2028');
  await app.page.keyboard.press('ArrowDown');
  await app.page.keyboard.press('ArrowDown');
  assert.equal(await settledValue(month, '01/2028'), '01/2028');
  await screenshots(app, 'typed-report-month');
  await app.page.evaluate(() => [...document.querySelectorAll('button')].find((b) => b.textContent.trim() === 'Agenda').click());
  await app.page.waitForSelector('.agenda-toolbar');
});

// The practice's own phone is "11 4444-5555": a number written without area code takes 11.
const PHONES = [
  { typed: '011 15 5555-1234', stored: '+5491155551234' },
  { typed: '(0351) 15 555-1234', stored: '+5493515551234' },
  { typed: '5491155551234', stored: '+5491155551234' },
  { typed: '4555-1234', stored: '+541145551234', landline: true },
  { typed: '11-5555 12a4', refused: 'El teléfono solo puede tener números, espacios, guiones y paréntesis (y un + adelante).' },
  { typed: '1234', refused: 'Ese teléfono no existe: revisá el código de área y el número (por ejemplo 11 2345 6789).' },
];

async function openDialogFor(dni) {
  await app.page.click('[data-tour="nuevo-turno"]');
  await app.page.waitForSelector('.modal .patient-search', { timeout: 15_000 });
  await app.page.type('.modal .patient-search', dni);
  await app.page.keyboard.press('Enter');
}

const registrationInputs = () => app.page.$$('.registration input');

test('phones as front desks write them, through the quick registration', async () => {
  await showDate(app, addDays(practiceDate(), 9));
  for (const [index, phone] of PHONES.entries()) {
    const dni = String(40_100_000 + index);
    await openDialogFor(dni);
    await app.page.waitForSelector('.registration', { timeout: 15_000 });
    const [first, last, tel] = await registrationInputs();
    await first.type('Ana');
    await last.type(`Prueba${index}`);
    await tel.type(phone.typed);
    await app.page.keyboard.press('Tab');
    if (phone.refused) {
      // refused beside the field as it is left, and again by "Dar turno"; nothing written
      await app.page.waitForFunction(
        (text) => document.querySelector('.registration .field-error')?.textContent === text,
        { timeout: 15_000 },
        phone.refused,
      );
      await app.page.waitForSelector('.modal .slot', { timeout: 15_000 });
      await app.page.click('.modal .slot');
      await app.page.evaluate(() => [...document.querySelectorAll('.modal button')].find((b) => b.textContent === 'Dar turno').click());
      await new Promise((done) => setTimeout(done, 500));
      assert.equal(await app.page.$eval('.registration .field-error', (line) => line.textContent), phone.refused);
      assert.equal(await app.page.$eval('.registration input[type=tel]', (input) => input.value), phone.typed);
      assert.ok(await app.page.$('.modal .slot.chosen'), 'the chosen start stays');
      assert.equal((await documentAt(app, `orgs/local/patients/${dni}`)).exists, false, phone.typed);
      if (index === PHONES.length - 1) await screenshots(app, 'typed-phone-refused');
      await app.page.click('.modal-head button');
      await app.waitForText('¿Cerrar sin guardar lo que escribiste?');
      await app.page.evaluate(() => [...document.querySelectorAll('.modal button')].find((b) => b.textContent === 'Cerrar').click());
      await app.page.waitForFunction(() => !document.querySelector('.modal'));
      continue;
    }
    await app.page.waitForSelector('.modal .slot', { timeout: 15_000 });
    await app.page.click('.modal .slot');
    await app.page.evaluate(() => [...document.querySelectorAll('.modal button')].find((b) => b.textContent === 'Dar turno').click());
    await app.page.waitForFunction(() => !document.querySelector('.modal'), { timeout: 15_000 });
    const stored = await documentAt(app, `orgs/local/patients/${dni}`);
    assert.equal(stored.data.phoneE164, phone.stored, phone.typed);
    if (phone.landline) {
      // no WhatsApp consent for a landline, and its notices say why there is no WhatsApp
      assert.equal(stored.data.whatsappOptInAt, null);
      await app.page.waitForFunction(
        () => document.querySelector('[data-tour="avisos"] .phone-note')?.textContent === 'Es un teléfono fijo: no recibe WhatsApp ni SMS.',
        { timeout: 15_000 },
      );
      assert.deepEqual(await app.page.$$eval('[data-tour="avisos"] .notice-links button', (buttons) => buttons.length), 0);
      await screenshots(app, 'typed-phone-landline');
    }
  }
});

test('a DNI written as on the card finds its patient; one of the wrong length says so', async () => {
  await openDialogFor('20.804.880');
  await app.page.waitForSelector('.modal .patient-band', { timeout: 15_000 });
  assert.match(await app.text('.modal .patient-band'), /Quiroga, Rosa · DNI 20804880/);
  await app.page.evaluate(() => [...document.querySelectorAll('.modal .band-links button')].find((b) => b.textContent === 'Cambiar').click());
  await app.page.click('.modal .patient-search', { clickCount: 3 });
  await app.page.type('.modal .patient-search', '20 804 880');
  await app.page.keyboard.press('Enter');
  await app.page.waitForSelector('.modal .patient-band', { timeout: 15_000 });
  await app.page.evaluate(() => [...document.querySelectorAll('.modal .band-links button')].find((b) => b.textContent === 'Cambiar').click());
  await app.page.click('.modal .patient-search', { clickCount: 3 });
  await app.page.type('.modal .patient-search', '20.804');
  await app.page.keyboard.press('Enter');
  await app.page.waitForFunction(() => document.querySelector('.modal .search-message')?.textContent === 'El DNI debe tener de 6 a 9 dígitos.', {
    timeout: 15_000,
  });
  assert.equal(await app.page.$('.registration'), null);
  await screenshots(app, 'typed-dni-length');
  await app.page.click('.modal-head button');
  await app.waitForText('¿Cerrar sin guardar lo que escribiste?');
  await app.page.evaluate(() => [...document.querySelectorAll('.modal button')].find((b) => b.textContent === 'Cerrar').click());
  await app.page.waitForFunction(() => !document.querySelector('.modal'));
});

test('a three-digit PIN is told in our words, and typed PINs are not thrown away by a press outside', async () => {
  await app.page.evaluate(() => [...document.querySelectorAll('button')].find((b) => b.textContent.trim() === 'Mi PIN').click());
  await app.page.waitForSelector('.modal .pin-input');
  await app.page.keyboard.type('123');
  await app.page.keyboard.press('Enter');
  const message = await app.page.$eval('.modal .pin-input', (input) => input.validationMessage);
  assert.equal(message, 'El PIN son 4 números.');
  const blank = await app.page.$$eval('.modal .pin-input', (inputs) => inputs[1].validationMessage);
  assert.equal(blank, 'Poné los 4 números del PIN.');
  await app.page.mouse.click(5, 5);
  await app.waitForText('¿Cerrar sin guardar lo que escribiste?');
  await app.page.evaluate(() => [...document.querySelectorAll('.modal button')].find((b) => b.textContent === 'Cerrar').click());
  await app.page.waitForFunction(() => !document.querySelector('.modal'));
});

test('Administración: the day a practice closes and a schedule line’s dates keep what is typed', async () => {
  await signOut(app);
  await signInTo(app, OWNER);
  await openAdmin(app, 'Feriados', 'Los feriados nacionales se cargan solos.');
  await app.page.evaluate(() => [...document.querySelectorAll('button')].find((b) => b.textContent.trim() === '+ Agregar día').click());
  const added = '.admin-body form input[type=date]';
  const year = Number(practiceDate().slice(0, 4)) + 1;
  for (const [keys, iso] of [
    [`1501${year}`, `${year}-01-15`],
    [`3112${year}`, `${year}-12-31`],
  ]) {
    await typeDate(added, keys);
    assert.equal(await settledValue(added, iso), iso, keys);
  }
  await screenshots(app, 'typed-closed-day-date');
  await openAdmin(app, 'Profesionales', 'Gómez');
  await app.page.evaluate(() => [...document.querySelectorAll('.admin-body button')].find((b) => b.textContent.trim() === 'Editar').click());
  const from = '.schedule-table tbody tr:nth-child(1) [aria-label="Vigente desde"]';
  const to = '.schedule-table tbody tr:nth-child(1) [aria-label="Vigente hasta"]';
  await typeDate(from, '15012027');
  assert.equal(await settledValue(from, '2027-01-15'), '2027-01-15');
  await typeDate(to, '29022028');
  assert.equal(await settledValue(to, '2028-02-29'), '2028-02-29');
});
