// Steps the administration screens' end-to-end tests share: a practice set up through the
// program's own commands, with professionals written into its database file the way earlier runs
// of the program would have left them; signing the owner in; opening a sub-tab; and finding a
// table row, a field or a choice the way a person does, by its visible text.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { rmSync } from 'node:fs';
import { dirname, join } from 'node:path';

import { launch } from './harness.mjs';
import { choosePerson, clickButton, field, NO_PROFESSIONAL, ok, waitForFrame } from './shell_steps.mjs';

export const OWNER = { name: 'Marta Díaz', pin: '1111' };

function sqlText(text) {
  return `'${text.replaceAll("'", "''")}'`;
}

export function professional(id, firstName, lastName, { active = true } = {}) {
  return {
    path: `orgs/local/professionals/${id}`,
    data: {
      firstName,
      lastName,
      specialties: ['Clínica médica'],
      color: '#0f766e',
      onlineBooking: false,
      active,
      schedule: [1, 2, 3, 4, 5].map((weekday) => ({
        weekday,
        start: '09:00',
        end: '13:00',
        slotMin: 15,
        maxOverbooks: 2,
        validFrom: '2020-01-01',
      })),
      insurers: {},
    },
  };
}

function writeDocuments(dataDir, documents) {
  const values = documents.map(({ path, data }) => `(${sqlText(path)}, ${sqlText(JSON.stringify(data))})`);
  execFileSync('sqlite3', [join(dataDir, 'quelvo.db'), `INSERT INTO docs (path, data) VALUES ${values.join(', ')};`]);
}

// A practice (with the starter catalog when asked) whose owner is Marta Díaz, plus `documents`
// written into its file, opened on the sign-in screen (which, with the owner alone, asks for her
// PIN straight away). The caller stops the app.
export async function practiceWithDocuments({ catalog = false, documents = [] } = {}) {
  let app = await launch();
  const { dataDir } = app;
  try {
    await app.waitForText('Paso 1 de 3');
    await ok(app, 'createPractice', {
      practice: { name: 'Consultorio Norte', phone: '', address: '', email: '' },
      solo: false,
      catalog,
      professional: NO_PROFESSIONAL,
    });
    await ok(app, 'createOwner', { fullName: OWNER.name, pin: OWNER.pin });
  } finally {
    await app.stop({ keepData: true });
  }
  if (documents.length > 0) writeDocuments(dataDir, documents);
  app = await launch({ dataDir });
  // the first run's scratch folder holds the data; the second one's nothing
  rmSync(app.scratch, { recursive: true, force: true });
  app.scratch = dirname(dataDir);
  try {
    await app.waitForText('Tu PIN:');
  } catch (error) {
    error.message += `\n--- pantalla ---\n${await app.text().catch(() => '')}`;
    await app.stop();
    throw error;
  }
  return app;
}

export async function signIn(app, person) {
  const asked = await app.page.evaluate(() => document.body.innerText);
  if (!asked.includes(`Hola, ${person.name}. Tu PIN:`)) await choosePerson(app, person.name);
  await app.page.keyboard.type(person.pin);
  await waitForFrame(app);
}

export async function signOut(app) {
  await clickButton(app, 'Cambiar de persona');
  await app.waitForText('¿Quién atiende?');
}

// From anywhere in the frame: "Administración", then the sub-tab, once its screen has drawn `ready`.
export async function openAdmin(app, subtab, ready) {
  await clickButton(app, 'Administración');
  await app.page.waitForSelector('.subtabs');
  await clickButton(app, subtab);
  await app.waitForText(ready);
}

// Every row of the table on screen: the cells' texts (a choice reads as its chosen option, tags
// apart), the tags, and whether the row is greyed.
export function tableRows(app, selector = '.admin-body table') {
  return app.page.$$eval(`${selector} tbody tr`, (rows) =>
    rows.map((row) => ({
      cells: [...row.querySelectorAll('td')].map((cell) => {
        const select = cell.querySelector('select');
        if (select) return select.selectedOptions[0]?.textContent.trim() ?? '';
        const copy = cell.cloneNode(true);
        copy.querySelectorAll('.tag').forEach((tag) => tag.remove());
        return copy.textContent.trim();
      }),
      tags: [...row.querySelectorAll('.tag')].map((tag) => tag.textContent),
      inactive: row.classList.contains('inactive'),
    })),
  );
}

// The row whose first cell begins with `name`.
export async function rowOf(app, name) {
  const handle = await app.page.waitForFunction(
    (text) => [...document.querySelectorAll('.admin-body tbody tr')].find((row) => row.querySelector('td')?.innerText.trim().startsWith(text)),
    { timeout: 15_000 },
    name,
  );
  const row = handle.asElement();
  assert.ok(row, `no aparece la fila de «${name}»`);
  return row;
}

// Presses the button `label` of the row of `name`.
export async function clickInRow(app, name, label) {
  const row = await rowOf(app, name);
  const buttons = await row.$$('button');
  for (const candidate of buttons) {
    if ((await candidate.evaluate((b) => b.textContent.trim())) === label) {
      await candidate.click();
      return;
    }
  }
  assert.fail(`la fila de «${name}» no tiene «${label}»`);
}

// The select labelled `label` (inside `scope`, a selector), as {element, options, chosen}.
export async function choiceField(app, label, scope = '.admin-body') {
  const handle = await app.page.waitForFunction(
    (text, within) =>
      [...document.querySelectorAll(`${within} label`)]
        .find((l) => l.querySelector('.field-label')?.textContent.trim() === text)
        ?.querySelector('select'),
    { timeout: 15_000 },
    label,
    scope,
  );
  const element = handle.asElement();
  assert.ok(element, `no aparece la elección «${label}»`);
  return element;
}

export function optionsOf(select) {
  return select.evaluate((s) => [...s.options].map((o) => o.textContent.trim()));
}

// Chooses the option whose text is `text`, as a person would.
export async function choose(select, text) {
  const value = await select.evaluate((s, t) => [...s.options].find((o) => o.textContent.trim() === t)?.value, text);
  assert.notEqual(value, undefined, `no está la opción «${text}»`);
  await select.select(value);
}

// Empties the field labelled `label` and types `text` (which may be empty).
export async function retype(app, label, text) {
  const input = await field(app, label);
  await input.click({ clickCount: 3 });
  await app.page.keyboard.press('Backspace');
  await input.type(text);
}

export async function checkBox(app, label, checked) {
  const box = await app.page.waitForFunction(
    (text) => [...document.querySelectorAll('label.check')].find((l) => l.textContent.trim() === text)?.querySelector('input'),
    { timeout: 15_000 },
    label,
  );
  const input = box.asElement();
  if ((await input.evaluate((i) => i.checked)) !== checked) await input.click();
}

export async function errorList(app) {
  await app.page.waitForSelector('.admin-body .error-list', { timeout: 15_000 });
  return app.page.$$eval('.admin-body .error-list li', (items) => items.map((item) => item.textContent.trim()));
}
