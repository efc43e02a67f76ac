// Giving appointments through "Nuevo turno" on the real window: free starts chosen from a
// press on the grid, patients found or registered on the spot, a booking race lost to another
// desk, overbooks, a professional without types, and the insurer warning.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import {
  appointmentDoc,
  cardSelector,
  patient,
  professional,
  seededPractice,
  showDate,
  signInTo,
  waitForCard,
} from './agenda_steps.mjs';
import { clickButton, documentAt, errorLine, fill, focusLandsOn, ok, screenshots } from './shell_steps.mjs';
import { DESK } from './cast.mjs';
import { nextDateOn, zonedMillis } from './clock.mjs';


const GOMEZ = professional({
  id: 'gomez',
  firstName: 'Laura',
  lastName: 'Gómez',
  specialties: ['Kinesiología'],
  color: '#2563eb',
  rules: [{ weekdays: [1, 2, 3, 4, 5], start: '09:00', end: '13:00', maxOverbooks: 2 }],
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
// The starter types belong to Gómez alone here, so Álvarez has none.
const TYPES = [
  { path: 'orgs/local/appointmentTypes/control', data: { name: 'Control', durationMin: 15, professionalId: 'gomez', onlineBookable: true, active: true } },
  { path: 'orgs/local/appointmentTypes/primera', data: { name: 'Primera vez', durationMin: 30, professionalId: 'gomez', onlineBookable: true, active: true } },
];
const SOSA = patient({ dni: '33666777', firstName: 'Lucía', lastName: 'Sosa', noShowCount: 2 });
const RUIZ = patient({ dni: '27888999', firstName: 'Pedro', lastName: 'Ruiz', phone: '+5491155556666', insurer: { id: 'ioma', name: 'IOMA' } });
const PEREZES = ['Ana', 'Bruno', 'Carla', 'Diego', 'Elena', 'Fabián', 'Gabriela', 'Hugo', 'Inés'].map((name, i) =>
  patient({ dni: `2000000${i + 1}`, firstName: name, lastName: i % 2 ? 'Pérez' : 'Perez Gil' }),
);

let app;
let day;
before(async () => {
  ({ app } = await seededPractice({ docs: [GOMEZ, ALVAREZ, ...TYPES, SOSA, RUIZ, ...PEREZES], people: [DESK] }));
  await app.page.setViewport({ width: 1280, height: 820 });
  await signInTo(app, DESK);
  // a working day of Gómez that is no holiday
  for (let from = 7; !day; from += 1) {
    const candidate = nextDateOn([1, 2, 3, 4, 5], from);
    const free = await ok(app, 'getAvailability', { professionalId: 'gomez', date: candidate, typeId: 'control' });
    if (!free.closedReason) day = candidate;
  }
  await showDate(app, day);
});
after(async () => {
  await app?.stop();
});

const dialog = '.modal';

async function chosenSlot() {
  return app.page.$eval(dialog, (modal) => modal.querySelector('.slot.chosen')?.textContent ?? null);
}

async function slotTexts() {
  return app.page.$$eval('.slots .slot', (buttons) => buttons.map((b) => b.textContent));
}

async function waitForSlots() {
  await app.page.waitForSelector('.slots .slot', { timeout: 15_000 });
}

async function selectField(label, value) {
  const handle = await app.page.waitForFunction(
    (text) =>
      [...document.querySelectorAll('.modal label')]
        .find((l) => l.querySelector('.field-label')?.textContent.trim() === text)
        ?.querySelector('select'),
    { timeout: 15_000 },
    label,
  );
  await handle.asElement().select(value);
}

// "+ Nuevo turno" starts on the first column, Álvarez; these tests book with Gómez.
async function openNew(professionalId = 'gomez') {
  await clickButton(app, '+ Nuevo turno');
  await app.page.waitForSelector(`${dialog} .patient-search`);
  await selectField('Profesional', professionalId);
}

async function search(text) {
  await app.page.click('.patient-search', { clickCount: 3 });
  await app.page.type('.patient-search', text);
  await app.page.keyboard.press('Enter');
}

// The time field's typing depends on the web view's language (12 or 24 hours); a person's
// choice reaches the page as the field's value and its input event. The field shows in the
// drawing after the overbook box is ticked.
async function setOverbookTime(value) {
  await app.page.waitForSelector('.overbook-time input', { timeout: 15_000 });
  await app.page.$eval(
    '.overbook-time input',
    (input, time) => {
      input.value = time;
      input.dispatchEvent(new Event('input', { bubbles: true }));
    },
    value,
  );
}

// Ticks or clears "Sobreturno" in one step: a mouse press split from its release by a drawing
// of the dialog (the patient's appointments arriving) can miss the box.
async function toggleOverbook() {
  await app.page.$eval('.time-group input[type=checkbox]', (box) => box.click());
}

// With something typed the dialog asks before it closes; answers whether it asked.
async function closeDialog() {
  await app.page.click('.modal-head button');
  const question = '¿Cerrar sin guardar lo que escribiste?';
  await app.page.waitForFunction((text) => !document.querySelector('.modal') || document.body.innerText.includes(text), {}, question);
  const asked = await app.page.evaluate((text) => document.body.innerText.includes(text), question);
  if (asked) await clickButton(app, 'Cerrar');
  await app.page.waitForFunction(() => !document.querySelector('.modal'));
  return asked;
}

/** Books `hhmm` on `day` through the bridge, as another desk would. */
async function bookThroughBridge(hhmm, typeId = 'control', patientDni = SOSA.data.dni) {
  return ok(app, 'bookAppointment', {
    professionalId: 'gomez',
    patientDni,
    typeId,
    startsAt: new Date(zonedMillis(day, hhmm)).toISOString(),
  });
}

test('a press on free space at 10:30 chooses 10:30; a type that no longer fits there chooses nothing', async () => {
  await bookThroughBridge('10:45');
  await showDate(app, day);
  await app.page.waitForSelector('.appt');
  const column = await app.page.$('.prof-col[data-professional="gomez"]');
  const box = await column.boundingBox();
  // the range starts at 09:00: 10:30 is 180 px down
  await app.page.mouse.click(box.x + 30, box.y + 185);
  await waitForSlots();
  assert.equal(await chosenSlot(), '10:30');
  assert.equal(await focusLandsOn(app, '.patient-search'), true);

  // 30 minutes from 10:30 run into the 10:45 appointment: 10:30 goes and nothing is chosen
  await selectField('Tipo', 'primera');
  await app.page.waitForFunction(() => document.querySelector('.slots') && ![...document.querySelectorAll('.slot')].some((b) => b.textContent === '10:30'));
  assert.equal(await chosenSlot(), null);

  // Escape leaves the dialog open; a press on the backdrop closes it
  await app.page.keyboard.press('Escape');
  assert.ok(await app.page.$(dialog));
  await app.page.mouse.click(5, 400);
  await app.page.waitForFunction(() => !document.querySelector('.modal'));
});

test('a word search lists at most 8 patients, says how many more, and every word narrows', async () => {
  await openNew();
  await search('Pérez');
  await app.page.waitForSelector('.matches button');
  const matches = await app.page.$$eval('.matches button', (buttons) => buttons.map((b) => b.textContent));
  assert.equal(matches.length, 8);
  for (const match of matches) assert.match(match, /^(Pérez|Perez Gil), .* · DNI 2000000\d · Particular$/);
  assert.equal(await app.text('.matches .more-matches'), 'Hay 1 más: escribí también el nombre.');
  await screenshots(app, 'booking-search');

  await search('Perez Gil');
  await app.page.waitForFunction(() => document.querySelectorAll('.matches button').length === 5 && !document.querySelector('.more-matches'));
  await search('Pérez, Inés');
  await app.page.waitForFunction(() => document.querySelectorAll('.matches button').length === 1);
  assert.match(await app.text('.matches button'), /^Perez Gil, Inés/);

  await search('Zuñiga');
  // said under the search line, the field it is about
  assert.equal(await errorLine(app, '.search-message'), 'No se encontraron pacientes. Buscá por DNI para darlo de alta.');
  assert.equal(await app.page.$('.matches'), null);
  assert.equal(await closeDialog(), true, 'a typed search is asked about before closing');
});

test('a DNI on file is chosen at once; an unknown one is registered with its data normalised', async () => {
  await openNew();
  await search('33666777');
  await app.page.waitForSelector('.patient-band');
  assert.equal(await app.text('.patient-band .band-text'), 'Sosa, Lucía · DNI 33666777 · Particular2 ausencias');
  await clickButton(app, 'Cambiar');
  await app.page.waitForSelector('.patient-search');

  await search('40111222');
  await app.waitForText('DNI 40111222 no está cargado. Alta rápida:');
  await fill(app, 'Nombre', 'Ana Sol');
  await fill(app, 'Apellido', 'Núñez');
  await fill(app, 'Celular (WhatsApp)', '11 2345-6789');
  await fill(app, 'Email (para la confirmación)', '  Ana.Nunez@Example.COM ');
  await selectField('Obra social', 'osde');
  await selectField('Plan', '310');
  await fill(app, 'Nº afiliado', '123-4');
  await fill(app, 'Motivo (opcional)', 'Control de rodilla');
  await waitForSlots();
  await screenshots(app, 'booking-new-patient');
  await app.page.click('.slots .slot');
  const start = await chosenSlot();
  await clickButton(app, 'Dar turno');
  await app.page.waitForFunction(() => !document.querySelector('.modal'));

  // the agenda shows the day and the new appointment, selected
  await app.page.waitForFunction(() => document.querySelector('.appt.selected'));
  const id = await app.page.$eval('.appt.selected', (card) => card.dataset.id);
  const booked = await appointmentDoc(app, id);
  assert.equal(booked.patientDni, '40111222');
  assert.equal(booked.patientName, 'Núñez, Ana Sol');
  assert.equal(booked.reason, 'Control de rodilla');
  assert.equal(booked.insurerName, 'OSDE');
  assert.equal(booked.copay, 2500);
  assert.equal(booked.localDate, day);
  assert.match(await app.text('.detail'), new RegExp(`Horario\\s*${start}–`));
  const { data: registered } = await documentAt(app, 'orgs/local/patients/40111222');
  assert.equal(registered.phoneE164, '+5491123456789');
  assert.equal(registered.email, 'ana.nunez@example.com');
  assert.equal(registered.plan, '310');
  assert.equal(registered.memberNumber, '123-4');
  assert.ok(registered.whatsappOptInAt?.__ts > 0);

  // an empty phone stores no consent time, with the box still ticked
  await openNew();
  await search('40333444');
  await app.waitForText('DNI 40333444 no está cargado. Alta rápida:');
  assert.equal(await app.page.$eval('.registration input[type=checkbox]', (box) => box.checked), true);
  await fill(app, 'Nombre', 'Tomás');
  await fill(app, 'Apellido', 'Vera');
  await waitForSlots();
  await app.page.click('.slots .slot:last-child');
  await clickButton(app, 'Dar turno');
  await app.page.waitForFunction(() => !document.querySelector('.modal'));
  const { data: noPhone } = await documentAt(app, 'orgs/local/patients/40333444');
  assert.equal(noPhone.phoneE164, null);
  assert.equal(noPhone.whatsappOptInAt, null);
  assert.equal(noPhone.isPrivate, true);
});

test('"Dar turno" checks in order: a time, a patient, both names', async () => {
  await openNew();
  await waitForSlots();
  await clickButton(app, 'Dar turno');
  assert.equal(await errorLine(app), 'Elegí un horario.');
  await app.page.click('.slots .slot');
  await clickButton(app, 'Dar turno');
  await app.page.waitForFunction(() => document.querySelector('.form-error')?.textContent === 'Elegí o cargá un paciente.');
  await search('40999888');
  await app.waitForText('DNI 40999888 no está cargado');
  await fill(app, 'Nombre', 'Solo nombre');
  await clickButton(app, 'Dar turno');
  await app.page.waitForFunction(
    () => document.querySelector('.form-error')?.textContent === 'Completá nombre y apellido del paciente.',
  );
  assert.equal((await documentAt(app, 'orgs/local/patients/40999888')).exists, false);
  await screenshots(app, 'booking-free-times');
  assert.equal(await closeDialog(), true, 'a typed registration is asked about before closing');
});

test('a time taken by another desk meanwhile is refused, leaves the list, and the new patient stays', async () => {
  await openNew();
  await search('40555666');
  await app.waitForText('DNI 40555666 no está cargado');
  await fill(app, 'Nombre', 'Rita');
  await fill(app, 'Apellido', 'Quiroga');
  await waitForSlots();
  const taken = (await slotTexts())[0];
  await app.page.click('.slots .slot');
  assert.equal(await chosenSlot(), taken);

  await bookThroughBridge(taken);
  await clickButton(app, 'Dar turno');
  assert.equal(await errorLine(app), 'El horario ya está ocupado');
  await app.page.waitForFunction(
    (time) => document.querySelector('.slots') && ![...document.querySelectorAll('.slot')].some((b) => b.textContent === time),
    { timeout: 15_000 },
    taken,
  );
  assert.equal(await chosenSlot(), null);
  // registered once and still chosen: the second attempt books without registering again
  assert.match(await app.text('.patient-band'), /^Quiroga, Rita · DNI 40555666 · Particular/);
  await app.page.click('.slots .slot');
  await clickButton(app, 'Dar turno');
  await app.page.waitForFunction(() => !document.querySelector('.modal'));
  const id = await app.page.$eval('.appt.selected', (card) => card.dataset.id);
  assert.equal((await appointmentDoc(app, id)).patientDni, '40555666');
});

test('without a type the times wait and an overbook fails on its length; with one it books "ST"', async () => {
  await openNew('alvarez');
  await app.page.waitForFunction(() => document.querySelector('.slots-note')?.textContent === 'Buscando horarios…');
  assert.equal(await app.page.$eval('.modal label select[disabled]', (select) => select.textContent), 'Sin tipos de turno');
  await search('33666777');
  await app.page.waitForSelector('.patient-band');
  await toggleOverbook();
  await setOverbookTime('10:00');
  await clickButton(app, 'Dar turno');
  assert.equal(await errorLine(app), 'Duración inválida (5 a 240 minutos, múltiplo de 5)');
  // still waiting for times: nothing was ever loaded for Álvarez
  await toggleOverbook();
  assert.equal(await app.text('.slots-note'), 'Buscando horarios…');

  await selectField('Profesional', 'gomez');
  await toggleOverbook();
  await app.page.waitForSelector('.overbook-time input', { timeout: 15_000 });
  assert.equal(await app.page.$eval('.overbook-time input', (input) => input.value), '10:00');
  await clickButton(app, 'Dar turno');
  await app.page.waitForFunction(() => !document.querySelector('.modal'));
  const id = await app.page.$eval('.appt.selected', (card) => card.dataset.id);
  await waitForCard(app, id);
  const card = await app.page.$eval(cardSelector(id), (element) => ({
    tag: element.querySelector('.appt-st')?.textContent,
    overbook: element.classList.contains('overbook'),
    text: element.querySelector('.appt-line').textContent,
  }));
  // the status words are there for screen readers only
  assert.deepEqual(card, { tag: 'ST', overbook: true, text: '10:00Sosa, Lucía — Reservado · SobreturnoST' });
  const booked = await appointmentDoc(app, id);
  assert.equal(booked.isOverbook, true);
  assert.deepEqual(booked.lockIds, []);
});

test('a professional who does not take the patient’s insurer shows the warning and still books', async () => {
  await openNew();
  await search('27888999');
  await app.page.waitForSelector('.insurer-warning');
  assert.equal(
    await app.text('.insurer-warning'),
    'Según la configuración, Gómez no atiende IOMA. Verificá antes de dar el turno.',
  );
  await waitForSlots();
  await app.page.click('.slots .slot');
  await clickButton(app, 'Dar turno');
  await app.page.waitForFunction(() => !document.querySelector('.modal'));
  const id = await app.page.$eval('.appt.selected', (card) => card.dataset.id);
  assert.equal((await appointmentDoc(app, id)).insurerName, 'IOMA');
});
