// The help panel on the real window: what each role finds in it, the search at every keystroke
// with its counts and open answers, the "nothing found" texts, and the three ways to close it.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { launch } from './harness.mjs';
import { helpPanel, settledScreenshots, signIn, signOut, typeSearch, waitForHelpPanel } from './help_steps.mjs';
import { clickButton, practiceWithPeople } from './shell_steps.mjs';
import { DESK, OWNER } from './cast.mjs';


let app;
before(async () => {
  app = await launch();
  await practiceWithPeople(app, { owner: OWNER, people: [DESK] });
});
after(async () => {
  await app?.stop();
});

test('administration finds every question and section, and the search narrows both tabs as one types', async () => {
  await signIn(app, OWNER);
  await clickButton(app, '❓ Ayuda');
  await waitForHelpPanel(app);
  let panel = await helpPanel(app);
  assert.deepEqual(panel.tabs, ['Preguntas frecuentes (28)', 'Manual (8)']);
  assert.equal(panel.current, 'Preguntas frecuentes (28)');
  assert.equal(panel.searchFocused, true);
  assert.equal(panel.questions[0].q, '¿Cómo doy un turno?');
  assert.ok(panel.questions.every((item) => !item.open));
  assert.match(panel.text, /¿No encontrás lo que buscás\? Escribinos por WhatsApp \+54 11 5555-0100 o soporte@quelvo\.com\.ar\./);
  // top right, inside the window, not wider than 440 pixels
  assert.ok(panel.box.width <= 440 && panel.box.right <= panel.view.width - 12 + 0.5);
  assert.ok(panel.box.height <= panel.view.height - 70 + 0.5);
  await settledScreenshots(app, 'help-panel', () => !!document.querySelector('.help-panel'));

  // every keystroke searches: "d", "di", "dia" (which finds "día")
  await typeSearch(app, 'dia');
  panel = await helpPanel(app);
  assert.ok(panel.questions.some((item) => item.q === '¿Por qué no aparecen horarios libres un día?'));
  assert.ok(panel.tabs[0] !== 'Preguntas frecuentes (28)');

  await typeSearch(app, 'copia');
  panel = await helpPanel(app);
  assert.deepEqual(panel.tabs, ['Preguntas frecuentes (2)', 'Manual (1)']);
  assert.deepEqual(
    panel.questions.map((item) => [item.q, item.open]),
    [
      ['¿Cómo hago una copia de seguridad?', true],
      ['¿Cómo paso Quelvo a otra computadora?', true],
    ],
  );
  await settledScreenshots(app, 'help-panel-search', () => !!document.querySelector('.help-item[open]'));

  await typeSearch(app, 'turno');
  panel = await helpPanel(app);
  assert.ok(panel.questions.length > 3);
  assert.ok(panel.questions.every((item) => !item.open));

  await clickButton(app, panel.tabs[1]);
  panel = await helpPanel(app);
  assert.ok(panel.sections.length > 0 && panel.current.startsWith('Manual'));

  await typeSearch(app, 'xyzzy');
  panel = await helpPanel(app);
  assert.deepEqual(panel.tabs, ['Preguntas frecuentes (0)', 'Manual (0)']);
  assert.match(panel.text, /No encontramos nada con esa búsqueda\./);
  assert.doesNotMatch(panel.text, /Probá con otra palabra/);
  await clickButton(app, 'Preguntas frecuentes (0)');
  assert.match(
    (await helpPanel(app)).text,
    /No encontramos nada con esa búsqueda\. Probá con otra palabra o mirá el manual\./,
  );
});

test('the panel closes with ✕, Escape and the button, and opens afresh each time', async () => {
  const close = [
    ['✕', () => app.page.click('.help-panel [aria-label="Cerrar"]')],
    ['Escape', () => app.page.keyboard.press('Escape')],
    ['❓ Ayuda', () => clickButton(app, '❓ Ayuda')],
  ];
  for (const [how, action] of close) {
    if (!(await helpPanel(app))) await clickButton(app, '❓ Ayuda');
    await waitForHelpPanel(app);
    await typeSearch(app, 'sala');
    await action();
    await waitForHelpPanel(app, false);
    const expanded = await app.page.$eval('.help-button', (b) => b.getAttribute('aria-expanded'));
    assert.equal(expanded, 'false', how);

    await clickButton(app, '❓ Ayuda');
    await waitForHelpPanel(app);
    const panel = await helpPanel(app);
    assert.equal(panel.search, '', `después de cerrar con ${how}`);
    assert.equal(panel.current, 'Preguntas frecuentes (28)');
    await clickButton(app, '❓ Ayuda');
    await waitForHelpPanel(app, false);
  }
  await signOut(app);
});

test('the front desk sees its 19 questions and 6 sections, without the administration ones', async () => {
  await signIn(app, DESK);
  await clickButton(app, '❓ Ayuda');
  await waitForHelpPanel(app);
  const panel = await helpPanel(app);
  assert.deepEqual(panel.tabs, ['Preguntas frecuentes (19)', 'Manual (6)']);
  assert.ok(!panel.questions.some((item) => item.q === '¿Cómo hago una copia de seguridad?'));
  await clickButton(app, 'Manual (6)');
  assert.deepEqual((await helpPanel(app)).sections, [
    'Primeros pasos',
    'Dar turnos',
    'La agenda del día',
    'Sala de espera',
    'Avisos al paciente y al profesional',
    'Profesional independiente (sin secretaría)',
  ]);
  await settledScreenshots(app, 'help-panel-manual', () => !!document.querySelector('.help-section'));
  await app.page.keyboard.press('Escape');
  await waitForHelpPanel(app, false);
  await signOut(app);
});
