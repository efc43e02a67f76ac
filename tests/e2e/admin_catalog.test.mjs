// "Obras sociales" and "Tipos de turno" on the real window: the starter catalog in its order,
// the messages of a refused save (nothing written), a new record and an edited one that keeps
// its id, a deactivated record dimmed, a type for one professional and then for all.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import {
  checkBox,
  choiceField,
  choose,
  clickInRow,
  errorList,
  openAdmin,
  optionsOf,
  practiceWithDocuments,
  professional,
  retype,
  signIn,
  tableRows,
} from './admin_steps.mjs';
import {
  clickButton,
  collectionAt,
  documentAt,
  fieldValue,
  fill,
  focusLandsOn,
  screenshots,
  waitForGone,
} from './shell_steps.mjs';
import { OWNER } from './cast.mjs';

let app;
before(async () => {
  app = await practiceWithDocuments({
    catalog: true,
    documents: [professional('p1', 'Laura', 'Gómez'), professional('p2', 'Pablo', 'Ibarra', { active: false })],
  });
  await signIn(app, OWNER);
});
after(async () => {
  await app?.stop();
});

async function insurersNamed(name) {
  return (await collectionAt(app, 'orgs/local/insurers')).filter((doc) => doc.data.name === name);
}

// Waits until the table shows `count` rows.
async function rowsOnScreen(count) {
  await app.page.waitForFunction((n) => document.querySelectorAll('.admin-body tbody tr').length === n, { timeout: 15_000 }, count);
  return tableRows(app);
}

test('the insurers list active ones first, by name, with their plans', async () => {
  await openAdmin(app, 'Obras sociales', 'Obras sociales y prepagas');
  assert.match(await app.text(), /El copago y qué médico atiende cada una se configura en la ficha del profesional\./);
  const rows = await rowsOnScreen(7);
  assert.deepEqual(
    rows.map((row) => row.cells[0]),
    ['Galeno', 'IOMA', 'Medifé', 'OMINT', 'OSDE', 'PAMI', 'Swiss Medical'],
  );
  assert.deepEqual(rows.find((row) => row.cells[0] === 'PAMI').cells.slice(0, 5), ['PAMI', '—', 'Sí', '—', 'Activa']);
  assert.deepEqual(rows.find((row) => row.cells[0] === 'OSDE').cells.slice(1, 2), ['210, 310, 410, 450']);
});

test('a new insurer is refused with its messages, then saved', async () => {
  const before = (await collectionAt(app, 'orgs/local/insurers')).length;
  await clickButton(app, '+ Nueva');
  assert.equal(await focusLandsOn(app, 'input'), true);
  assert.equal(await app.page.evaluate(() => document.activeElement?.closest('label')?.innerText.trim()), 'Nombre');
  await fill(app, 'Nombre', ' osde ');
  await fill(app, 'Planes (separados por coma)', 'Plata, Oro, ORO');
  await clickButton(app, 'Guardar');
  assert.deepEqual(await errorList(app), ['Hay planes repetidos', 'Ya existe una obra social con ese nombre']);
  assert.equal((await collectionAt(app, 'orgs/local/insurers')).length, before);
  await screenshots(app, 'admin-insurers');

  await fill(app, 'Nombre', 'Sancor Salud');
  await fill(app, 'Planes (separados por coma)', ' 1000, ,2000 ');
  await checkBox(app, 'Requiere autorización previa', true);
  // what else it pays a visit only with
  await checkBox(app, 'Orden o bono', true);
  await checkBox(app, 'Firma del paciente en la planilla', true);
  await clickButton(app, 'Guardar');
  await waitForGone(app, 'Planes (separados por coma)');
  const [saved] = await insurersNamed('Sancor Salud');
  assert.deepEqual(saved.data, {
    name: 'Sancor Salud',
    plans: ['1000', '2000'],
    requiresAuthorization: true,
    requiresOrder: true,
    requiresToken: false,
    requiresSignature: true,
    active: true,
  });
  const rows = await rowsOnScreen(before + 1);
  assert.deepEqual(rows.find((row) => row.cells[0] === 'Sancor Salud').cells.slice(0, 5), [
    'Sancor Salud',
    '1000, 2000',
    'Sí',
    'Orden o bono, firma',
    'Activa',
  ]);
});

test('editing OSDE keeps its id; unticking "Activa" dims it and sends it to the end', async () => {
  await clickInRow(app, 'OSDE', 'Editar');
  assert.equal(await fieldValue(app, 'Planes (separados por coma)'), '210, 310, 410, 450');
  await retype(app, 'Planes (separados por coma)', '');
  await checkBox(app, 'Activa', false);
  await clickButton(app, 'Guardar');
  await waitForGone(app, 'Planes (separados por coma)');
  const osde = await documentAt(app, 'orgs/local/insurers/osde');
  assert.deepEqual(osde.data, {
    name: 'OSDE',
    plans: [],
    requiresAuthorization: false,
    requiresOrder: false,
    requiresToken: false,
    requiresSignature: false,
    active: false,
  });
  assert.equal((await insurersNamed('OSDE')).length, 1);
  await app.page.waitForFunction(() => document.querySelector('.admin-body tbody tr:last-child.inactive'), { timeout: 15_000 });
  const last = (await tableRows(app)).at(-1);
  assert.deepEqual(last.cells.slice(0, 5), ['OSDE', '—', 'No', '—', 'Inactiva']);

  // an edited insurer keeps its id too
  const [sancor] = await insurersNamed('Sancor Salud');
  await clickInRow(app, 'Sancor Salud', 'Editar');
  await retype(app, 'Planes (separados por coma)', '1000, 2000, 3000');
  await clickButton(app, 'Guardar');
  await waitForGone(app, 'Planes (separados por coma)');
  assert.deepEqual((await documentAt(app, `orgs/local/insurers/${sancor.id}`)).data.plans, ['1000', '2000', '3000']);

  // "Cancelar" closes the form and forgets its messages
  await clickButton(app, '+ Nueva');
  await clickButton(app, 'Guardar');
  assert.deepEqual(await errorList(app), ['Falta el nombre']);
  await clickButton(app, 'Cancelar');
  await waitForGone(app, 'Falta el nombre');
  await screenshots(app, 'admin-insurers-list');
});

test('the types list in id order; a new type for one professional, then for all', async () => {
  await clickButton(app, 'Tipos de turno');
  await app.waitForText('+ Nuevo tipo');
  const starters = await rowsOnScreen(2);
  assert.deepEqual(
    starters.map((row) => row.cells.slice(0, 5)),
    [
      ['Control', '15 min', 'Todos', 'No', 'Activo'],
      ['Primera vez', '30 min', 'Todos', 'No', 'Activo'],
    ],
  );

  await clickButton(app, '+ Nuevo tipo');
  assert.equal(await (await choiceField(app, 'Duración')).evaluate((s) => s.selectedOptions[0].textContent), '15 min');
  const professionalChoice = await choiceField(app, 'Profesional');
  assert.deepEqual(
    await professionalChoice.evaluate((s) => [...s.options].map((o) => o.textContent)),
    ['Todos', 'Gómez, Laura', 'Ibarra, Pablo'],
  );
  await clickButton(app, 'Guardar');
  assert.deepEqual(await errorList(app), ['Falta el nombre']);

  await fill(app, 'Nombre', ' Ecografía ');
  await choose(await choiceField(app, 'Duración'), '45 min');
  await choose(await choiceField(app, 'Profesional'), 'Gómez, Laura');
  await checkBox(app, 'Se puede reservar online', false);
  await clickButton(app, 'Guardar');
  await waitForGone(app, 'Se puede reservar online');
  const made = (await collectionAt(app, 'orgs/local/appointmentTypes')).find((doc) => doc.data.name === 'Ecografía');
  assert.deepEqual(made.data, { name: 'Ecografía', durationMin: 45, onlineBookable: false, active: true, professionalId: 'p1' });
  let rows = await rowsOnScreen(3);
  assert.deepEqual(rows.find((row) => row.cells[0] === 'Ecografía').cells.slice(0, 5), [
    'Ecografía',
    '45 min',
    'Gómez, Laura',
    'No',
    'Activo',
  ]);

  // edited for every professional: the record keeps its id and loses its professionalId
  await clickInRow(app, 'Ecografía', 'Editar');
  await retype(app, 'Nombre', 'Ecografía Doppler');
  await choose(await choiceField(app, 'Profesional'), 'Todos');
  await screenshots(app, 'admin-types');
  await clickButton(app, 'Guardar');
  await waitForGone(app, 'Se puede reservar online');
  const edited = await documentAt(app, `orgs/local/appointmentTypes/${made.id}`);
  assert.deepEqual(edited.data, { name: 'Ecografía Doppler', durationMin: 45, onlineBookable: false, active: true });

  // a type of a deactivated professional still names them; an inactive type is greyed
  await clickButton(app, '+ Nuevo tipo');
  await fill(app, 'Nombre', 'Kinesio');
  await choose(await choiceField(app, 'Profesional'), 'Ibarra, Pablo');
  await checkBox(app, 'Activo', false);
  await clickButton(app, 'Guardar');
  await waitForGone(app, 'Se puede reservar online');
  rows = await rowsOnScreen(4);
  assert.deepEqual(rows.find((row) => row.cells[0] === 'Kinesio'), {
    cells: ['Kinesio', '15 min', 'Ibarra, Pablo', 'Sí', 'Inactivo', 'Editar'],
    tags: [],
    inactive: true,
  });
  await screenshots(app, 'admin-types-list');
});

test('the new insurer and the edited type are offered in the new-appointment dialog', async () => {
  await clickButton(app, 'Agenda');
  await clickButton(app, '+ Nuevo turno');
  await app.page.waitForSelector('.modal .patient-search', { timeout: 15_000 });
  const types = await (await choiceField(app, 'Tipo', '.modal')).evaluate((s) => [...s.options].map((o) => o.textContent));
  assert.ok(types.includes('Ecografía Doppler (45 min)'), types.join(' | '));
  assert.ok(!types.some((type) => type.startsWith('Kinesio')), 'un tipo inactivo no se ofrece');

  await app.page.type('.modal .patient-search', '40111222');
  await app.page.keyboard.press('Enter');
  await app.waitForText('DNI 40111222 no está cargado');
  const insurer = await choiceField(app, 'Obra social', '.modal');
  const offered = await optionsOf(insurer);
  assert.ok(offered.includes('Sancor Salud'), offered.join(' | '));
  assert.ok(!offered.includes('OSDE'), 'una obra social inactiva no se ofrece');
  await choose(insurer, 'Sancor Salud');
  assert.deepEqual(await optionsOf(await choiceField(app, 'Plan', '.modal')), ['—', '1000', '2000', '3000']);
  // the DNI typed in the search is asked about before the dialog closes
  await app.page.click('.modal-head button');
  await app.waitForText('¿Cerrar sin guardar lo que escribiste?');
  await clickButton(app, 'Cerrar');
  await app.page.waitForFunction(() => !document.querySelector('.modal'), { timeout: 15_000 });
});
