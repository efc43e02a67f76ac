// Steps the shell's end-to-end tests share: finding fields and buttons the way a person does
// (by their visible text), screenshots at both window sizes, and a practice set up through the
// program's own commands.
import assert from 'node:assert/strict';

export const SIZES = [
  { width: 1280, height: 820 },
  { width: 1024, height: 640 },
];

// Screenshots at the normal and at the minimum window size, kept as test artifacts.
export async function screenshots(app, name) {
  for (const size of SIZES) {
    await app.page.setViewport(size);
    await app.screenshot(`${name}-${size.width}x${size.height}`);
  }
  await app.page.setViewport(SIZES[0]);
}

async function elementBy(app, finder, arg, what) {
  const handle = await app.page.waitForFunction(finder, { timeout: 15_000 }, arg).catch(() => null);
  const element = handle?.asElement();
  assert.ok(element, `no aparece ${what}`);
  return element;
}

export function button(app, label) {
  return elementBy(
    app,
    (text) => [...document.querySelectorAll('button')].find((b) => b.textContent.trim() === text && !b.disabled),
    label,
    `el botón «${label}»`,
  );
}

export async function clickButton(app, label) {
  await (await button(app, label)).click();
}

export function field(app, label) {
  return elementBy(
    app,
    (text) =>
      [...document.querySelectorAll('label')]
        .find((l) => l.querySelector('.field-label')?.textContent.trim() === text)
        ?.querySelector('input'),
    label,
    `el campo «${label}»`,
  );
}

export async function fill(app, label, text) {
  const input = await field(app, label);
  await input.click({ clickCount: 3 });
  await input.type(text);
}

export async function fieldValue(app, label) {
  return (await field(app, label)).evaluate((input) => input.value);
}

export async function waitForGone(app, text, timeout = 15_000) {
  await app.page.waitForFunction((t) => !document.body.innerText.includes(t), { timeout }, text);
}

// Whether focus lands on an element matching `selector`. Screens move focus in an effect that
// runs after the next frame, so the check waits for it rather than reading it at once.
export async function focusLandsOn(app, selector, timeout = 15_000) {
  return app.page
    .waitForFunction((s) => document.activeElement?.matches(s), { timeout }, selector)
    .then(() => true)
    .catch(() => false);
}

// The text of the wizard's or a dialog's error line, once it says something.
export async function errorLine(app, selector = '.form-error') {
  await app.page.waitForFunction((s) => document.querySelector(s)?.textContent.trim(), { timeout: 15_000 }, selector);
  return app.page.$eval(selector, (element) => element.textContent.trim());
}

export async function ok(app, name, args = {}) {
  const reply = await app.call(name, args);
  assert.ok('ok' in reply, `${name}: ${JSON.stringify(reply)}`);
  return reply.ok;
}

export async function documentAt(app, path) {
  return ok(app, 'store.get', { path });
}

export async function collectionAt(app, path) {
  const { docs } = await ok(app, 'store.query', { spec: { collection: path, filters: [], orders: [] } });
  return docs;
}

export const NO_PROFESSIONAL = { firstName: '', lastName: '', specialty: '', licenseNational: '' };

// A practice with front desk, its owner and the given extra people, set up through commands
// while the wizard is on screen; the page is then reloaded onto the sign-in screen.
export async function practiceWithPeople(app, { owner, people = [] }) {
  await app.waitForText('Paso 1 de 3');
  await ok(app, 'createPractice', {
    practice: { name: 'Consultorio Norte', phone: '', address: '', email: '' },
    solo: false,
    catalog: false,
    professional: NO_PROFESSIONAL,
  });
  await ok(app, 'createOwner', { fullName: owner.name, pin: owner.pin });
  const ids = {};
  for (const person of people) {
    const reply = await ok(app, 'inviteMember', { fullName: person.name, pin: person.pin, role: person.role });
    ids[person.name] = reply;
  }
  await ok(app, 'endSession');
  await app.page.reload();
  await app.waitForBridge();
  await app.waitForText('¿Quién atiende?');
  return ids;
}

// From the person picker: chooses the person by name and waits for the PIN entry.
export async function choosePerson(app, name) {
  const person = await elementBy(
    app,
    (text) => [...document.querySelectorAll('button.person')].find((b) => b.querySelector('.person-name')?.textContent === text),
    name,
    `la persona «${name}»`,
  );
  await person.click();
  await app.waitForText('Tu PIN:');
}

export async function pressKeys(app, digits) {
  for (const digit of digits) await clickButton(app, digit);
}

export async function pinError(app) {
  return app.page.$eval('.pin-error', (element) => element.textContent.trim());
}

// The keypad's error line once the attempt of the fourth digit has finished: the dots are
// cleared and the keys enabled again.
export async function attemptOutcome(app) {
  try {
    await app.page.waitForFunction(
      () =>
        document.querySelector('.pin-dots')?.getAttribute('aria-label') === '0 de 4 números' &&
        document.querySelector('.pin-error')?.textContent.trim() &&
        !document.querySelector('.pin-keys button:disabled'),
      { timeout: 15_000 },
    );
  } catch (error) {
    const screen = await app.page.evaluate(() => document.body.innerHTML);
    error.message += `\n--- pantalla ---\n${screen}`;
    throw error;
  }
  return pinError(app);
}

// The frame on screen: a frame put away for a person signed out for being idle is in the page
// too, hidden, until someone else signs in.
export async function waitForFrame(app) {
  await app.page.waitForSelector('header.topbar', { visible: true, timeout: 15_000 });
}

export async function topBar(app) {
  return app.page.$eval('header.topbar', (bar) => ({
    text: bar.innerText,
    tabs: [...bar.querySelectorAll('.tabs button')].map((b) => b.textContent.trim()),
    person: bar.querySelector('.person-line')?.textContent.trim() ?? null,
    practice: bar.querySelector('.practice-name')?.textContent.trim() ?? null,
  }));
}
