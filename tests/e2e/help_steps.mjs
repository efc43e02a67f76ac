// Steps the help and tour end-to-end tests share: signing a person in, reading the help panel
// and the tour's two layers as they are drawn, and waiting for the tour to settle after a step
// or a change of window size.
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';

import { artifactsDir } from './harness.mjs';
import { choosePerson, SIZES, waitForFrame } from './shell_steps.mjs';

export async function signIn(app, person) {
  await choosePerson(app, person.name);
  await app.page.keyboard.type(person.pin);
  await waitForFrame(app);
}

export async function signOut(app) {
  await app.page.evaluate(() =>
    [...document.querySelectorAll('button')].find((b) => b.textContent.trim() === 'Cambiar de persona').click(),
  );
  await app.waitForText('¿Quién atiende?');
}

// The help panel as a person sees it, or null while it is closed.
export function helpPanel(app) {
  return app.page.evaluate(() => {
    const panel = document.querySelector('.help-panel');
    if (!panel) return null;
    const box = panel.getBoundingClientRect();
    return {
      tabs: [...panel.querySelectorAll('.help-tabs button')].map((b) => b.textContent),
      current: panel.querySelector('.help-tabs button.current')?.textContent ?? null,
      search: panel.querySelector('.help-search').value,
      searchFocused: document.activeElement === panel.querySelector('.help-search'),
      questions: [...panel.querySelectorAll('.help-item')].map((item) => ({
        q: item.querySelector('summary').textContent,
        open: item.open,
      })),
      sections: [...panel.querySelectorAll('.help-section h3')].map((h) => h.textContent),
      text: panel.innerText,
      box: { left: box.left, top: box.top, right: box.right, bottom: box.bottom, width: box.width, height: box.height },
      view: { width: innerWidth, height: innerHeight },
    };
  });
}

export async function waitForHelpPanel(app, shown = true) {
  await app.page.waitForFunction((want) => !!document.querySelector('.help-panel') === want, { timeout: 15_000 }, shown);
}

// Types into the help search as a person does, one key at a time.
export async function typeSearch(app, text) {
  const field = await app.page.$('.help-search');
  await field.click({ clickCount: 3 });
  await app.page.keyboard.press('Backspace');
  if (text) await field.type(text);
}

// The running tour's layers, or null when no tour runs.
export function tourState(app) {
  return app.page.evaluate(() => {
    const popup = document.querySelector('.tour-popup');
    const shade = document.querySelector('.tour-shade');
    if (!popup || !shade) return null;
    const rect = (element) => {
      const box = element.getBoundingClientRect();
      return { left: box.left, top: box.top, right: box.right, bottom: box.bottom, width: box.width, height: box.height };
    };
    return {
      counter: popup.querySelector('.tour-head span')?.textContent ?? null,
      title: popup.querySelector('.tour-title')?.textContent ?? null,
      text: popup.querySelector('.tour-text')?.textContent ?? null,
      buttons: [...popup.querySelectorAll('.tour-foot button')].map((b) => b.textContent),
      hidden: getComputedStyle(popup).display === 'none' && getComputedStyle(shade).display === 'none',
      docked: popup.classList.contains('docked'),
      outlined: shade.classList.contains('outlined'),
      popup: rect(popup),
      shade: rect(shade),
      // the window less its scroll bars, where fixed layers are drawn
      view: { width: document.documentElement.clientWidth, height: document.documentElement.clientHeight },
      focused: document.activeElement?.textContent ?? null,
    };
  });
}

// Waits until the tour shows the step titled `title`, its layers placed and their move over.
export async function waitForStep(app, title, timeout = 15_000) {
  await app.page.waitForFunction(
    (wanted) => {
      const popup = document.querySelector('.tour-popup');
      const shade = document.querySelector('.tour-shade');
      if (!popup || !shade || popup.querySelector('.tour-title')?.textContent !== wanted) return false;
      // the shade glides for a quarter second; it has arrived when what is drawn equals what was set
      const drawn = getComputedStyle(shade);
      return ['left', 'top', 'width', 'height'].every(
        (side) => Math.abs(parseFloat(drawn[side]) - parseFloat(shade.style[side])) < 0.5,
      );
    },
    { timeout },
    title,
  );
  return tourState(app);
}

export async function tourButtonClick(app, label) {
  await app.page.evaluate((text) => {
    const button = [...document.querySelectorAll('.tour-popup button')].find((b) => b.textContent === text);
    if (!button) throw new Error(`no hay botón «${text}» en el recorrido`);
    button.click();
  }, label);
}

export async function waitForTourEnd(app) {
  await app.page.waitForFunction(() => !document.querySelector('.tour-popup') && !document.querySelector('.tour-shade'), {
    timeout: 15_000,
  });
}

// Screenshots at both window sizes; before each one, waits for `settled` (a function run in the
// page) so that what floats over the screen has re-placed itself for the new size.
export async function settledScreenshots(app, name, settled = () => true) {
  mkdirSync(artifactsDir, { recursive: true });
  for (const size of SIZES) {
    await app.page.setViewport(size);
    await app.page.waitForFunction(
      (width, height) => innerWidth === width && innerHeight === height,
      { timeout: 15_000 },
      size.width,
      size.height,
    );
    await app.page.waitForFunction(settled, { timeout: 15_000 });
    await app.page.screenshot({ path: join(artifactsDir, `${name}-${size.width}x${size.height}.png`) });
  }
  await app.page.setViewport(SIZES[0]);
}

// A page function: the tour's shade has finished moving to where it was last placed.
export function tourSettled() {
  const shade = document.querySelector('.tour-shade');
  const popup = document.querySelector('.tour-popup');
  if (!shade || !popup) return false;
  const drawn = getComputedStyle(shade);
  const still = ['left', 'top', 'width', 'height'].every(
    (side) => Math.abs(parseFloat(drawn[side]) - parseFloat(shade.style[side])) < 0.5,
  );
  const box = popup.getBoundingClientRect();
  return still && box.right <= innerWidth && box.bottom <= innerHeight;
}
