// What the window shows when the database says something other than "go ahead": a practice
// whose access is suspended, and a database the program cannot read.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { rmSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';

import { launch } from './harness.mjs';
import { choosePerson, clickButton, practiceWithPeople, screenshots } from './shell_steps.mjs';

function hasSqliteShell() {
  try {
    execFileSync('sqlite3', ['-version'], { stdio: 'ignore' });
    return true;
  } catch {
    return false;
  }
}

const NEEDS_SQLITE = hasSqliteShell() ? false : 'hace falta el programa sqlite3 para cambiar la base';

function runSql(dataDir, sql) {
  execFileSync('sqlite3', [join(dataDir, 'quelvo.db'), sql]);
}

// Nothing in the program suspends a practice: the maker does it in the database itself.
function suspend(dataDir) {
  runSql(dataDir, "UPDATE docs SET data = json_set(data, '$.active', json('false')) WHERE path = 'orgs/local';");
}

test(
  'a suspended practice shows the suspended-access screen, and "Salir" signs out',
  { skip: NEEDS_SQLITE },
  async () => {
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
    suspend(dataDir);

    app = await launch({ dataDir });
    try {
      await app.waitForText('¿Quién atiende?');
      await choosePerson(app, 'Sofía Ruiz');
      await app.page.keyboard.type('2222');
      await app.waitForText('El acceso está suspendido');
      const text = await app.text();
      assert.match(text, /El acceso de este consultorio está suspendido\. Los datos están guardados y no se perdió nada\./);
      assert.match(text, /Consultas: WhatsApp \+54 11 5555-0100 o soporte@quelvo\.com\.ar/);
      assert.equal(await app.page.$('header.topbar'), null);
      await screenshots(app, 'shell-suspended');
      await clickButton(app, 'Salir');
      await app.waitForText('¿Quién atiende?');
    } finally {
      await app.stop();
      rmSync(scratch, { recursive: true, force: true });
    }
  },
);

test('a database that cannot be read stops on the error card', { skip: NEEDS_SQLITE }, async () => {
  let app = await launch();
  const { dataDir, scratch } = app;
  await app.stop({ keepData: true });
  runSql(dataDir, `INSERT INTO docs (path, data) VALUES ('orgs/local', '{"name": ');`);

  app = await launch({ dataDir });
  try {
    await app.waitForText('No se pudo abrir la base de datos');
    const card = await app.page.$eval('.message-card', (element) => ({
      error: element.querySelector('.error').textContent,
      support: element.querySelector('.muted.small').textContent,
    }));
    assert.match(card.error, /orgs\/local/);
    assert.equal(
      card.support,
      'Cerrá y volvé a abrir Quelvo. Si sigue, escribinos: WhatsApp +54 11 5555-0100 · soporte@quelvo.com.ar',
    );
    await screenshots(app, 'shell-boot-error');
  } finally {
    await app.stop();
    rmSync(scratch, { recursive: true, force: true });
  }
});
