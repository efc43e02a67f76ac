// "Usuarios" on the real window: adding a person of each role, linking professional users to
// free professionals, the owner's and the signed-in person's rows, deactivating (declined once),
// reactivating, and a new PIN that the person then signs in with.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import {
  choiceField,
  choose,
  clickInRow,
  errorList,
  openAdmin,
  optionsOf,
  practiceWithDocuments,
  professional,
  rowOf,
  signIn,
  signOut,
  tableRows,
} from './admin_steps.mjs';
import { clickButton, collectionAt, documentAt, fill, screenshots, waitForGone } from './shell_steps.mjs';
import { DESK, OWNER } from './cast.mjs';

const ADDED_TEXT = (name) => `Listo: ${name} ya puede entrar eligiendo su nombre y su PIN.`;

let app;
before(async () => {
  app = await practiceWithDocuments({
    documents: [
      professional('p1', 'Laura', 'Gómez'),
      professional('p2', 'Pablo', 'Ibarra'),
      professional('p3', 'Inés', 'Vidal', { active: false }),
    ],
  });
  await signIn(app, OWNER);
  await openAdmin(app, 'Usuarios', 'Agregar persona');
});
after(async () => {
  await app?.stop();
});

async function members() {
  return (await collectionAt(app, 'orgs/local/members')).map((doc) => doc.data);
}

async function memberNamed(name) {
  return (await members()).find((member) => member.fullName === name);
}

async function addPerson(name, pin, role, professionalName) {
  await fill(app, 'Nombre y apellido', name);
  await fill(app, 'PIN (4 números)', pin);
  await choose(await choiceField(app, 'Rol'), role);
  if (professionalName) await choose(await choiceField(app, 'Profesional'), professionalName);
  await clickButton(app, 'Agregar');
}

test('the owner\'s row carries "vos" and "dueño" and has no "Desactivar"', async () => {
  const row = await rowOf(app, OWNER.name);
  const tags = await row.$$eval('.tag', (items) => items.map((item) => item.textContent));
  assert.deepEqual(tags, ['vos', 'dueño']);
  const buttons = await row.$$eval('button', (items) => items.map((item) => item.textContent.trim()));
  assert.deepEqual(buttons, ['PIN']);
});

test('a person of each role is added; the form goes back to "Secretaría"', async () => {
  await addPerson(DESK.name, DESK.pin, 'Secretaría');
  await app.waitForText(ADDED_TEXT(DESK.name));
  assert.equal(await (await choiceField(app, 'Rol')).evaluate((s) => s.selectedOptions[0].textContent), 'Secretaría');

  await addPerson('Carlos Vega', '4444', 'Administración');
  await app.waitForText(ADDED_TEXT('Carlos Vega'));

  // a professional user picks among the active professionals nobody is linked to
  await choose(await choiceField(app, 'Rol'), 'Profesional (ve solo su agenda)');
  assert.deepEqual(await optionsOf(await choiceField(app, 'Profesional')), ['Elegir…', 'Gómez, Laura', 'Ibarra, Pablo']);
  await addPerson('Laura Gómez', '5555', 'Profesional (ve solo su agenda)', 'Gómez, Laura');
  await app.waitForText(ADDED_TEXT('Laura Gómez'));
  assert.equal((await memberNamed('Laura Gómez')).professionalId, 'p1');

  await addPerson('Pablo Ibarra', '6666', 'Profesional (ve solo su agenda)', 'Ibarra, Pablo');
  await app.waitForText(ADDED_TEXT('Pablo Ibarra'));

  // by name, the owner among the others
  const rows = await tableRows(app);
  assert.deepEqual(
    rows.map((row) => [...row.cells.slice(0, 4), row.tags.join(' ')]),
    [
      ['Carlos Vega', 'Administración', '—', 'Activo', ''],
      ['Laura Gómez', 'Profesional (ve solo su agenda)', 'Gómez, Laura', 'Activo', ''],
      ['Marta Díaz', 'Administración', '—', 'Activo', 'vos dueño'],
      ['Pablo Ibarra', 'Profesional (ve solo su agenda)', 'Ibarra, Pablo', 'Activo', ''],
      ['Sofía Ruiz', 'Secretaría', '—', 'Activo', ''],
    ],
  );
  await screenshots(app, 'admin-users');
});

test('with no professional free, the form offers only "Elegir…" and a row refuses the role', async () => {
  const before = (await members()).length;
  await fill(app, 'Nombre y apellido', 'Otra Persona');
  await fill(app, 'PIN (4 números)', '7777');
  await choose(await choiceField(app, 'Rol'), 'Profesional (ve solo su agenda)');
  assert.deepEqual(await optionsOf(await choiceField(app, 'Profesional')), ['Elegir…']);
  await clickButton(app, 'Agregar');
  // the form cannot be sent: nobody is added and nothing is said
  assert.equal((await members()).length, before);
  assert.doesNotMatch(await app.text(), /Listo: Otra Persona/);
  await choose(await choiceField(app, 'Rol'), 'Secretaría');

  const row = await rowOf(app, DESK.name);
  const roleChoice = await row.$('select');
  await choose(roleChoice, 'Profesional (ve solo su agenda)');
  assert.deepEqual(await errorList(app), ['No hay profesionales libres para vincular']);
  assert.equal(await roleChoice.evaluate((s) => s.selectedOptions[0].textContent), 'Secretaría');
  assert.equal((await memberNamed(DESK.name)).role, 'SECRETARIA');
});

test('deactivating asks first; declining sends nothing; reactivating does not ask', async () => {
  const desk = await memberNamed(DESK.name);
  await clickInRow(app, DESK.name, 'Desactivar');
  await app.waitForText(`¿Desactivar a ${DESK.name}? No va a poder ingresar.`);
  await screenshots(app, 'admin-users-confirm');
  await clickButton(app, 'Cancelar');
  await waitForGone(app, '¿Desactivar a');
  assert.deepEqual(await memberNamed(DESK.name), desk);

  await clickInRow(app, DESK.name, 'Desactivar');
  await app.waitForText(`¿Desactivar a ${DESK.name}?`);
  await app.page.click('.modal button.danger-fill');
  await app.page.waitForFunction(
    (name) => [...document.querySelectorAll('.admin-body tbody tr.inactive')].some((row) => row.innerText.startsWith(name)),
    { timeout: 15_000 },
    DESK.name,
  );
  assert.equal((await memberNamed(DESK.name)).active, false);
  const row = await rowOf(app, DESK.name);
  assert.deepEqual(await row.$$eval('button', (items) => items.map((item) => item.textContent.trim())), ['Reactivar']);
  assert.equal(await row.$eval('select', (s) => s.disabled), true);
  const rows = await tableRows(app);
  assert.deepEqual(rows.at(-1), {
    cells: [DESK.name, 'Secretaría', '—', 'Desactivado', 'Reactivar'],
    tags: [],
    inactive: true,
  });
  await screenshots(app, 'admin-users-inactive');

  await clickInRow(app, DESK.name, 'Reactivar');
  await app.page.waitForFunction(() => document.querySelectorAll('.admin-body tbody tr.inactive').length === 0, {
    timeout: 15_000,
  });
  assert.equal((await memberNamed(DESK.name)).active, true);
});

test('a new PIN set in the row is the one the person signs in with', async () => {
  await clickInRow(app, DESK.name, 'PIN');
  await app.waitForText(`PIN nuevo para ${DESK.name}`);
  const save = () => app.page.$eval('.modal button.primary', (b) => b.disabled);
  assert.equal(await save(), true);
  await app.page.keyboard.type('8');
  await app.page.keyboard.type('642');
  assert.equal(await save(), false);
  await clickButton(app, 'Guardar');
  await waitForGone(app, 'PIN nuevo para');

  await signOut(app);
  await signIn(app, { name: DESK.name, pin: '8642' });
  const person = await app.page.$eval('.person-line', (line) => line.textContent.trim());
  assert.equal(person, `${DESK.name} · Secretaría`);
  assert.deepEqual(await documentAt(app, 'orgs/local').then((doc) => doc.exists), true);
  await signOut(app);
});
