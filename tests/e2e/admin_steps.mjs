// Steps the administration screens' end-to-end tests share: a practice set up through the
// program's own commands, with professionals written into its database file the way earlier runs
// of the program would have left them (the agenda's steps write them); signing the owner in;
// opening a sub-tab; and finding a table row, a field or a choice the way a person does, by its
// visible text.
import assert from 'node:assert/strict';

import { launch } from './harness.mjs';
import { launchAgain, professional as professionalRecord, seed } from './agenda_steps.mjs';
import { choosePerson, clickButton, field, NO_PROFESSIONAL, ok, SIZES, waitForFrame } from './shell_steps.mjs';
import { OWNER } from './cast.mjs';

// A professional with mornings from Monday to Friday, active unless told.
export function professional(id, firstName, lastName, { active = true } = {}) {
  const record = professionalRecord({
    id,
    firstName,
    lastName,
    specialties: ['Clínica médica'],
    color: '#0f766e',
    rules: [{ weekdays: [1, 2, 3, 4, 5], start: '09:00', end: '13:00' }],
  });
  record.data.active = active;
  return record;
}

// A practice (with the starter catalog when asked) whose owner is Marta Díaz, plus `documents`
// written into its file, opened on the sign-in screen (which, with the owner alone, asks for her
// PIN straight away), with `env` for the program. The caller stops the app.
export async function practiceWithDocuments({ catalog = false, documents = [], env = {} } = {}) {
  const first = await launch();
  try {
    await first.waitForText('Paso 1 de 3');
    await ok(first, 'createPractice', {
      practice: { name: 'Consultorio Norte', phone: '', address: '', email: '' },
      solo: false,
      catalog,
      professional: NO_PROFESSIONAL,
    });
    await ok(first, 'createOwner', { fullName: OWNER.name, pin: OWNER.pin });
  } finally {
    await first.stop({ keepData: true });
  }
  seed(first.dataDir, documents);
  const app = await launchAgain(first, env);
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

// Chooses the option whose text is `text`, as a person would: once the list offers it (a list
// read from the host fills a moment after the field shows).
export async function choose(select, text) {
  const offered = (s, t) => [...s.options].find((o) => o.textContent.trim() === t)?.value;
  let value = await select.evaluate(offered, text);
  for (const deadline = Date.now() + 15_000; value === undefined && Date.now() < deadline; ) {
    await new Promise((done) => setTimeout(done, 50));
    value = await select.evaluate(offered, text);
  }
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

// Screenshots at both window sizes with `selector` scrolled into view in each.
export async function screenshotsShowing(app, name, selector) {
  for (const size of SIZES) {
    await app.page.setViewport(size);
    await app.page.$eval(selector, (element) => element.scrollIntoView({ block: 'nearest' }));
    await app.screenshot(`${name}-${size.width}x${size.height}`);
  }
  await app.page.setViewport(SIZES[0]);
}
