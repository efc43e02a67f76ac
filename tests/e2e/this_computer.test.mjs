// "Este equipo" on the real window: the version, saving a copy through the program's own file
// dialog (answered by the test), the automatic copies, a file that is not a copy refused, and
// restoring a real copy: safety copy written, everybody signed out, back at the sign-in screen
// on the restored data.
import assert from 'node:assert/strict';
import { existsSync, readdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';

import { answerFileDialog, pressForDialog } from './file_dialogs.mjs';
import { launch } from './harness.mjs';
import { button, choosePerson, clickButton, ok, practiceWithPeople, screenshots, waitForFrame } from './shell_steps.mjs';
import { UpdateServer } from './update_server.mjs';

async function signIn(app, name, pin) {
  await app.waitForText('¿Quién atiende?');
  await choosePerson(app, name);
  await app.page.keyboard.type(pin);
  await waitForFrame(app);
}

async function dailyCopyIn(folder) {
  const deadline = Date.now() + 60_000;
  const isDaily = (name) => /^quelvo-\d{4}-\d{2}-\d{2}\.db$/.test(name);
  while (Date.now() < deadline) {
    if (existsSync(folder) && readdirSync(folder).some(isDaily)) return;
    await new Promise((done) => setTimeout(done, 100));
  }
  throw new Error('la copia del día no apareció');
}

async function openThisComputer(app) {
  await clickButton(app, 'Este equipo');
  await app.waitForText('Copias de seguridad');
}

async function toast(app, text) {
  await app.page.waitForFunction(
    (wanted) => document.querySelector('.toast.shown')?.textContent === wanted,
    { timeout: 20_000 },
    text,
  );
}

// The confirmation dialog's own "Restaurar" (the table has link buttons with the same label).
async function confirmRestore(app) {
  await app.page.waitForSelector('.modal button.danger-fill', { timeout: 15_000 });
  assert.match(await app.text('.modal'), /Se reemplazan TODOS los datos actuales por los de la copia\./);
  await app.click('.modal button.danger-fill');
}

test('saves, lists, refuses and restores copies', async () => {
  let app = await launch();
  const { dataDir, scratch } = app;
  try {
    await practiceWithPeople(app, {
      owner: { name: 'Marta Díaz', pin: '1111' },
      people: [{ name: 'Sofía Ruiz', pin: '2222', role: 'SECRETARIA' }],
    });
  } finally {
    await app.stop({ keepData: true });
  }

  // The second start makes the day's automatic copy of the practice as it is now.
  const updates = await UpdateServer.start();
  updates.publish('1.0.1');
  app = await launch({ dataDir, args: updates.programArgs });
  try {
    await signIn(app, 'Marta Díaz', '1111');
    // The copy is written in the background, from the data as they were at this start.
    await dailyCopyIn(join(dataDir, 'copias'));
    // Someone added after the copy: restoring the copy takes them away.
    await ok(app, 'inviteMember', { fullName: 'Pedro Gómez', pin: '3333', role: 'SECRETARIA' });
    await openThisComputer(app);
    await app.waitForText('Versión instalada: 1.0.1.');

    // Looking for an update: none newer, then a failing server.
    await clickButton(app, 'Buscar actualización');
    await app.waitForText('Está al día ✓');
    await button(app, 'Buscar actualización');
    updates.routes.clear();
    await clickButton(app, 'Buscar actualización');
    await app.page.waitForSelector('.equipo p.error', { timeout: 20_000 });
    assert.equal(
      await app.text('.equipo p.error'),
      'No se pudo buscar la actualización (¿hay internet?). El servidor de actualizaciones respondió con el error 404.',
    );
    await screenshots(app, 'this-computer-update-error');

    const copias = join(dataDir, 'copias');
    const daily = readdirSync(copias).find((name) => /^quelvo-\d{4}-\d{2}-\d{2}\.db$/.test(name));
    assert.ok(daily, 'the day has its automatic copy');
    const table = await app.page.$eval('.equipo table', (element) => ({
      head: [...element.querySelectorAll('th')].map((cell) => cell.textContent),
      rows: [...element.querySelectorAll('tbody tr')].map((row) => row.innerText),
    }));
    assert.deepEqual(table.head, ['Copia automática', 'Tamaño', '']);
    assert.equal(table.rows.length, 1);
    assert.match(table.rows[0], new RegExp(`^${daily} \\d{2}/\\d{2}/\\d{4}, \\d{2}:\\d{2}\\s+\\d+ KB\\s+Restaurar$`));
    assert.match(await app.text('.equipo'), new RegExp(`Base de datos: ${join(dataDir, 'quelvo.db')} \\(\\d+ KB\\)`));
    assert.match(await app.text('.equipo'), /Soporte: WhatsApp \+54 11 5555-0100\.$/);
    await screenshots(app, 'this-computer');

    // Saving a copy: the dialog suggests the name; the test answers with a path of its own.
    const saved = join(scratch, 'mi-copia.db');
    const dialog = answerFileDialog('Guardar como', saved);
    await pressForDialog(app, '💾 Guardar una copia…');
    await dialog;
    await toast(app, 'Copia guardada. Guardala también en un pendrive o en la nube.');
    assert.ok(existsSync(saved));

    // A file that is not a copy is refused with the core's message; nothing changes.
    const notACopy = join(scratch, 'notas.db');
    writeFileSync(notACopy, 'esto no es una base');
    const opening = answerFileDialog('Abrir', notACopy);
    await pressForDialog(app, 'Restaurar desde un archivo…');
    await opening;
    await confirmRestore(app);
    await toast(app, 'Ese archivo no es una copia de Quelvo.');
    await screenshots(app, 'this-computer-refused');
    assert.ok(await app.page.$('header.topbar'), 'still signed in');
    assert.deepEqual(readdirSync(copias), [daily]);

    // Restoring the automatic copy from its row.
    await app.page.$$eval('.equipo tbody button.link', (buttons) => buttons[0].click());
    await confirmRestore(app);
    await app.waitForText('¿Quién atiende?', 30_000);
    await app.waitForBridge();
    await app.waitForText('Sofía Ruiz');
    assert.doesNotMatch(await app.text(), /Pedro Gómez/);
    const after = readdirSync(copias);
    assert.equal(after.filter((name) => name.startsWith('antes-de-restaurar-')).length, 1, after.join());
    // nobody is signed in on the restored data, not even through the page's session key
    assert.equal((await ok(app, 'boot', { uid: 'cualquiera' })).user, null);
    await screenshots(app, 'this-computer-restored');
  } finally {
    await app.stop();
    await updates.stop();
  }
});
