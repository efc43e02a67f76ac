// Administración › Profesionales on the real window: creating a professional with working hours
// and an insurer, finding every field again, an overlap that stores nothing, and a sign-in of
// the professional's own.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { launch } from './harness.mjs';
import {
  choosePerson,
  clickButton,
  collectionAt,
  documentAt,
  field,
  fieldValue,
  fill,
  focusLandsOn,
  NO_PROFESSIONAL,
  ok,
  pressKeys,
  SIZES,
  screenshots,
  topBar,
  waitForFrame,
  waitForGone,
} from './shell_steps.mjs';
import { OWNER } from './cast.mjs';

const LAURA_PIN = '5678';
const PROFESSIONALS = 'orgs/local/professionals';

let app;
before(async () => {
  app = await launch();
  await app.waitForText('Paso 1 de 3');
  await ok(app, 'createPractice', {
    practice: { name: 'Consultorio Norte', phone: '', address: '', email: '' },
    solo: false,
    catalog: true,
    professional: NO_PROFESSIONAL,
  });
  await ok(app, 'createOwner', { fullName: OWNER.name, pin: OWNER.pin });
  await ok(app, 'endSession');
  await app.page.reload();
  await app.waitForBridge();
  await signIn(OWNER.name, OWNER.pin);
});
after(async () => {
  await app?.stop();
});

// With one person only, the sign-in screen asks for the PIN at once.
async function signIn(name, pin) {
  await app.page.waitForFunction(() => /¿Quién atiende\?|Tu PIN:/.test(document.body.innerText), {
    timeout: 15_000,
  });
  if ((await app.text()).includes('¿Quién atiende?')) await choosePerson(app, name);
  await app.waitForText(`Hola, ${name}. Tu PIN:`);
  await pressKeys(app, pin);
  await waitForFrame(app);
}

async function openProfessionals() {
  await clickButton(app, 'Administración');
  await app.page.waitForSelector('.professionals-table', { timeout: 30_000 });
}

// The text of each cell of each row of the list.
function listRows() {
  return app.page.$$eval('.professionals-table tbody tr', (rows) =>
    rows.map((row) => ({
      cells: [...row.querySelectorAll('td')].map((cell) => cell.innerText.trim()),
      inactive: row.classList.contains('inactive'),
    })),
  );
}

async function rowOf(lastName) {
  const rows = await listRows();
  return rows.find((row) => row.cells[0].startsWith(`${lastName},`));
}

// Sets a date field the way typing would; how a date is typed depends on the computer's locale.
async function setValue(selector, value) {
  await app.page.waitForSelector(selector);
  await app.page.$eval(
    selector,
    (input, text) => {
      input.value = text;
      input.dispatchEvent(new Event('input', { bubbles: true }));
    },
    value,
  );
}

const ruleField = (line, label) => `.schedule-table tbody tr:nth-child(${line}) [aria-label="${label}"]`;

async function setRule(line, { weekday, start, end, slotMin, room, overbooks, from, to }) {
  if (weekday !== undefined) await app.page.select(ruleField(line, 'Día'), String(weekday));
  if (start) await app.page.select(ruleField(line, 'Desde'), start);
  if (end) await app.page.select(ruleField(line, 'Hasta'), end);
  if (slotMin) await app.page.select(ruleField(line, 'Turno cada'), String(slotMin));
  if (room !== undefined) await setValue(ruleField(line, 'Consultorio'), room);
  if (overbooks !== undefined) await setValue(ruleField(line, 'Sobreturnos'), String(overbooks));
  if (from) await setValue(ruleField(line, 'Vigente desde'), from);
  if (to !== undefined) await setValue(ruleField(line, 'Vigente hasta'), to);
}

// Each line of the hours table as its controls hold it.
function ruleLines() {
  return app.page.$$eval('.schedule-table tbody tr', (rows) =>
    rows.map((row) => {
      const value = (label) => row.querySelector(`[aria-label="${label}"]`).value;
      return [
        value('Día'),
        value('Desde'),
        value('Hasta'),
        value('Turno cada'),
        value('Consultorio'),
        value('Sobreturnos'),
        value('Vigente desde'),
        value('Vigente hasta'),
      ].join(' ');
    }),
  );
}

async function clickCheck(text) {
  const clicked = await app.page.$$eval(
    'label.check',
    (labels, wanted) => {
      const label = labels.find((l) => l.textContent.trim() === wanted);
      label?.querySelector('input').click();
      return Boolean(label);
    },
    text,
  );
  assert.ok(clicked, `no aparece la casilla «${text}»`);
}

function checked(text) {
  return app.page.$$eval(
    'label.check',
    (labels, wanted) => labels.find((l) => l.textContent.trim() === wanted)?.querySelector('input').checked,
    text,
  );
}

// Screenshots at both window sizes with the element scrolled into view at each.
async function screenshotsOf(app, selector, name) {
  for (const size of SIZES) {
    await app.page.setViewport(size);
    await app.page.$eval(selector, (element) => element.scrollIntoView({ block: 'center' }));
    await app.screenshot(`${name}-${size.width}x${size.height}`);
  }
  await app.page.setViewport(SIZES[0]);
}

const columnNames = () =>
  app.page.$$eval('.col-head .col-name', (heads) => heads.map((head) => head.textContent.trim()));

async function errorList() {
  await app.page.waitForSelector('.error-list li', { timeout: 15_000 });
  return app.page.$$eval('.error-list li', (items) => items.map((item) => item.textContent));
}

async function saveAndReturn() {
  await clickButton(app, 'Guardar');
  await app.page.waitForSelector('.professionals-table', { timeout: 15_000 });
}

test('the list starts empty, with words', async () => {
  await openProfessionals();
  await app.waitForText('Todavía no hay profesionales.');
  const current = await app.page.$eval('.subtabs button.current', (b) => b.textContent);
  assert.equal(current, 'Profesionales');
  const heads = await app.page.$$eval('.professionals-table th', (cells) => cells.map((c) => c.textContent));
  assert.deepEqual(heads, ['Profesional', 'Especialidad', 'Atiende', 'Obras sociales', 'Usuario y avisos', 'Estado', '']);
  assert.match(
    await app.text(),
    /Cada profesional puede tener su propio usuario: entra eligiendo su nombre y su PIN, y ve solo su agenda\. Lo crea administración con \+ Crear usuario\./,
  );
  await screenshots(app, 'practice-professionals-empty');
});

test('a professional with hours and an insurer is saved, listed and found again', async () => {
  await clickButton(app, '+ Nuevo profesional');
  await app.waitForText('Nuevo profesional');
  assert.match(await app.text(), /Sin horarios: no se le van a poder dar turnos\./);
  assert.equal(await checked('Activo'), true);
  assert.equal(await checked('Acepta reserva online'), true);

  await fill(app, 'Nombre', ' Laura ');
  await fill(app, 'Apellido', 'Gómez');
  await fill(app, 'Especialidades (separadas por coma)', ' Clínica médica , , Cardiología ');
  await fill(app, 'Matrícula nacional', 'MN 12345');
  await app.click('button[aria-label="Color #2563eb"]');
  await clickCheck('Acepta reserva online');

  // typed out of order: stored, and shown again, by weekday and start
  await clickButton(app, '+ Agregar franja');
  const today = await app.page.$eval(ruleField(1, 'Vigente desde'), (input) => input.value);
  assert.match(today, /^\d{4}-\d{2}-\d{2}$/);
  assert.deepEqual(await ruleLines(), [`1 08:00 12:00 15  1 ${today} `]);
  await setRule(1, { weekday: 3, start: '09:00', end: '13:00', from: '2026-03-01' });
  await clickButton(app, '+ Agregar franja');
  await setRule(2, { weekday: 1, start: '15:00', end: '19:00', slotMin: 20, room: 'Consultorio 2', overbooks: 0, from: '2026-03-01', to: '2026-12-31' });
  // a new line starts as a copy of the one above, on the next day of the week
  await clickButton(app, '+ Agregar franja');
  assert.deepEqual((await ruleLines())[2], '2 15:00 19:00 20 Consultorio 2 0 2026-03-01 2026-12-31');
  await setRule(3, { weekday: 1, start: '09:00', end: '13:00', slotMin: 15, room: '', overbooks: 1, from: '2026-03-01', to: '' });
  // a line added and removed again leaves nothing behind
  await clickButton(app, '+ Agregar franja');
  await app.click('.schedule-table tbody tr:nth-child(4) button[aria-label="Quitar franja"]');
  assert.equal((await ruleLines()).length, 3);

  await clickCheck('OSDE');
  await fill(app, 'Copago ($)', '2500');
  await fill(app, 'Nota para secretaría', 'Pedir bono');
  // ticked, typed and unticked: no entry; ticked again: copay 0
  await clickCheck('PAMI');
  const copays = await app.page.$$('.copay-field input');
  await copays[1].type('900');
  await clickCheck('PAMI');
  await clickCheck('PAMI');
  assert.deepEqual(await app.page.$$eval('.copay-field input', (inputs) => inputs.map((i) => i.value)), ['2500', '0']);
  await clickCheck('PAMI');
  // at the smallest window the hours table fits its card, the remove buttons in view
  await app.page.setViewport({ width: 1024, height: 640 });
  const fit = await app.page.$eval('.schedule-table', (table) => {
    const wrap = table.closest('.table-wrap');
    const card = table.closest('.card').getBoundingClientRect();
    const remove = table.querySelector('button[aria-label="Quitar franja"]').getBoundingClientRect();
    return { scroll: wrap.scrollWidth - wrap.clientWidth, removeRight: Math.round(remove.right), cardRight: Math.round(card.right) };
  });
  assert.ok(fit.scroll <= 0 && fit.removeRight <= fit.cardRight, `la tabla de horarios no entra: ${JSON.stringify(fit)}`);
  await app.page.setViewport({ width: 1280, height: 820 });
  await app.page.$eval('.admin-body', (body) => body.scrollTo(0, 0));
  await screenshots(app, 'practice-professional-editor');
  await saveAndReturn();

  const row = await rowOf('Gómez');
  assert.deepEqual(row.cells, [
    'Gómez, Laura\nMN 12345',
    'Clínica médica, Cardiología',
    'Lun 09:00–13:00, 15:00–19:00 · Mié 09:00–13:00',
    'OSDE',
    '+ Crear usuario',
    'Activo',
    'Editar',
  ]);

  const [stored] = await collectionAt(app, PROFESSIONALS);
  assert.equal(stored.id.length, 20);
  assert.deepEqual(stored.data, {
    firstName: 'Laura',
    lastName: 'Gómez',
    specialties: ['Clínica médica', 'Cardiología'],
    color: '#2563eb',
    onlineBooking: false,
    active: true,
    schedule: [
      { weekday: 1, start: '09:00', end: '13:00', slotMin: 15, maxOverbooks: 1, validFrom: '2026-03-01' },
      { weekday: 1, start: '15:00', end: '19:00', slotMin: 20, room: 'Consultorio 2', maxOverbooks: 0, validFrom: '2026-03-01', validTo: '2026-12-31' },
      { weekday: 3, start: '09:00', end: '13:00', slotMin: 15, maxOverbooks: 1, validFrom: '2026-03-01' },
    ],
    insurers: { osde: { name: 'OSDE', copay: 2500, notes: 'Pedir bono' } },
    licenseNational: 'MN 12345',
  });

  await clickButton(app, 'Editar');
  await app.waitForText('Editar: Gómez, Laura');
  assert.equal(await fieldValue(app, 'Nombre'), 'Laura');
  assert.equal(await fieldValue(app, 'Apellido'), 'Gómez');
  assert.equal(await fieldValue(app, 'Especialidades (separadas por coma)'), 'Clínica médica, Cardiología');
  assert.equal(await fieldValue(app, 'Matrícula nacional'), 'MN 12345');
  assert.equal(await fieldValue(app, 'Matrícula provincial'), '');
  const pressed = await app.page.$$eval('.swatch[aria-pressed="true"]', (b) => b.map((x) => x.getAttribute('aria-label')));
  assert.deepEqual(pressed, ['Color #2563eb']);
  assert.equal(await checked('Activo'), true);
  assert.equal(await checked('Acepta reserva online'), false);
  assert.deepEqual(await ruleLines(), [
    '1 09:00 13:00 15  1 2026-03-01 ',
    '1 15:00 19:00 20 Consultorio 2 0 2026-03-01 2026-12-31',
    '3 09:00 13:00 15  1 2026-03-01 ',
  ]);
  assert.equal(await checked('OSDE'), true);
  assert.equal(await checked('PAMI'), false);
  assert.equal(await fieldValue(app, 'Copago ($)'), '2500');
  assert.equal(await fieldValue(app, 'Nota para secretaría'), 'Pedir bono');
  await clickButton(app, '← Volver');
  await app.page.waitForSelector('.professionals-table');
});

test('an overlap is listed and nothing is stored', async () => {
  const [before] = await collectionAt(app, PROFESSIONALS);
  await clickButton(app, 'Editar');
  await app.waitForText('Editar: Gómez, Laura');
  await clickButton(app, '+ Agregar franja');
  await setRule(4, { weekday: 2, start: '09:00', end: '13:00' });
  await clickButton(app, '+ Agregar franja');
  await setRule(5, { weekday: 2, start: '12:00', end: '14:00' });
  await clickButton(app, 'Guardar');
  assert.deepEqual(await errorList(), ['Martes: 09:00–13:00 se superpone con 12:00–14:00']);

  // another fault hides the overlap until it is mended
  await fill(app, 'Nombre', ' ');
  await setRule(5, { overbooks: 50 });
  await clickButton(app, 'Guardar');
  await app.page.waitForFunction(() => document.querySelectorAll('.error-list li').length === 2);
  assert.deepEqual(await errorList(), ['Falta el nombre', 'Martes: sobreturnos entre 0 y 20']);
  await screenshotsOf(app, '.error-list', 'practice-professional-editor-errors');

  assert.deepEqual(await documentAt(app, `${PROFESSIONALS}/${before.id}`), before);
  await clickButton(app, 'Cancelar');
  await app.page.waitForSelector('.professionals-table');
  assert.equal((await rowOf('Gómez')).cells[2], 'Lun 09:00–13:00, 15:00–19:00 · Mié 09:00–13:00');
});

test('active professionals come first by last name; inactive ones are dimmed, without user button', async () => {
  const base = { specialties: ['Pediatría'], color: '#be185d', onlineBooking: true, schedule: [], insurers: {} };
  await ok(app, 'saveProfessional', { professional: { ...base, firstName: 'Ana', lastName: 'Acosta', active: true } });
  await ok(app, 'saveProfessional', { professional: { ...base, firstName: 'Beto', lastName: 'Benítez', active: false } });
  await app.page.waitForFunction(() => document.querySelectorAll('.professionals-table tbody tr').length === 3);
  const rows = await listRows();
  assert.deepEqual(
    rows.map((row) => [row.cells[0], row.cells[4], row.cells[5], row.inactive]),
    [
      ['Acosta, Ana', '+ Crear usuario', 'Activo', false],
      ['Gómez, Laura\nMN 12345', '+ Crear usuario', 'Activo', false],
      ['Benítez, Beto', 'Sin usuario', 'Inactivo', true],
    ],
  );
  assert.equal(rows[0].cells[2], 'Sin horarios');
  assert.equal(rows[0].cells[3], '—');
  await screenshots(app, 'practice-professionals-list');
});

test('"+ Crear usuario" gives the professional a sign-in that sees only its own agenda', async () => {
  const buttons = await app.page.$$('.professionals-table tbody tr');
  const gomez = buttons[1];
  await (await gomez.$('td:nth-child(5) button')).click();
  await app.waitForText('Usuario para Laura Gómez');
  assert.match(await app.text('.modal'), /Se crea con rol Profesional, vinculado a esta ficha: ve y atiende solo sus turnos\./);
  assert.equal(await fieldValue(app, 'Nombre y apellido'), 'Laura Gómez');
  assert.equal(await focusLandsOn(app, '.pin-input'), true);
  await app.page.keyboard.type(LAURA_PIN);
  await screenshots(app, 'practice-professional-user-dialog');
  await clickButton(app, 'Crear usuario');
  await app.waitForText('Listo: Laura Gómez ya puede entrar eligiendo su nombre y su PIN. Ve solo su agenda.');
  await clickButton(app, 'Cerrar');
  await waitForGone(app, 'Usuario para Laura Gómez');

  const user = await app.page.$eval('.professionals-table tbody tr:nth-child(2) .linked-user', (cell) => ({
    text: cell.textContent,
    title: cell.title,
  }));
  assert.deepEqual(user, { text: '👤 Laura Gómez', title: 'Entra con su usuario y ve solo su agenda' });

  // the dialog stays open with the core's message, and a second user for one professional is refused
  await (await app.page.$('.professionals-table tbody tr:nth-child(1) td:nth-child(5) button')).click();
  await app.waitForText('Usuario para Ana Acosta');
  await fill(app, 'Nombre y apellido', 'A');
  await app.page.keyboard.press('Tab');
  await app.page.keyboard.type('1212');
  await clickButton(app, 'Crear usuario');
  await app.waitForText('Poné el nombre de la persona.');
  await clickButton(app, 'Cancelar');
  await waitForGone(app, 'Usuario para Ana Acosta');
  const [professional] = (await collectionAt(app, PROFESSIONALS)).filter((p) => p.data.lastName === 'Gómez');
  const second = await app.call('inviteMember', {
    fullName: 'Otra Persona',
    pin: '1212',
    role: 'MEDICO',
    professionalId: professional.id,
  });
  assert.equal(second.error?.message, 'Ese profesional ya tiene un usuario.');

  const members = await collectionAt(app, 'orgs/local/members');
  const laura = members.find((member) => member.data.fullName === 'Laura Gómez');
  assert.deepEqual([laura.data.role, laura.data.professionalId, laura.data.active], ['MEDICO', professional.id, true]);

  // administration sees every active professional's column; Laura only her own
  await clickButton(app, 'Agenda');
  await app.page.waitForFunction(() => document.querySelectorAll('.col-head .col-name').length === 2, {
    timeout: 30_000,
  });
  assert.deepEqual(await columnNames(), ['Ana Acosta', 'Laura Gómez']);

  await clickButton(app, 'Cambiar de persona');
  await signIn('Laura Gómez', LAURA_PIN);
  const bar = await topBar(app);
  assert.deepEqual(bar.tabs, ['Agenda', 'Informes']);
  assert.equal(bar.person, 'Laura Gómez · Profesional');
  await app.page.waitForSelector('.col-head .col-name', { timeout: 30_000 });
  assert.deepEqual(await columnNames(), ['Laura Gómez']);
  await screenshots(app, 'practice-professional-signed-in');
});
