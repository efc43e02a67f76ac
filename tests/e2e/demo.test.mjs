// The demonstration practice (quelvo --demo): its own data folder, each person's PIN on the
// sign-in screen, an agenda full of the day's appointments and a waiting room with people in it,
// the "Demostración" mark, and a real practice's folder left alone.
import assert from 'node:assert/strict';
import { readFileSync, rmSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';

import { showDate, waitingRoomEntries } from './agenda_steps.mjs';
import { freshFolder, launch, runToExit } from './harness.mjs';
import {
  choosePerson,
  documentAt,
  practiceWithPeople,
  pressKeys,
  screenshots,
  topBar,
  waitForFrame,
} from './shell_steps.mjs';
import { DESK, OWNER } from './cast.mjs';
import { addDays, practiceDate } from './clock.mjs';


async function picker(app) {
  await app.waitForText('¿Quién atiende?', 60_000);
  return app.page.$$eval('button.person', (buttons) =>
    buttons.map((b) => [
      b.querySelector('.person-name').textContent,
      b.querySelector('.demo-pin')?.textContent ?? null,
    ]),
  );
}

test('the demonstration shows every PIN, signs in with it and marks the frame', async () => {
  const scratch = freshFolder();
  const folder = join(scratch, 'demo');
  let app = await launch({ dataDir: folder, args: ['--demo'] });
  try {
    const people = await picker(app);
    assert.deepEqual(people, [
      ['Laura Giménez', 'PIN 1111'],
      ['Marta Suárez', 'PIN 2222'],
      ['Martín Rodríguez', 'PIN 3333'],
    ]);
    assert.match(await app.text(), /Consultorio del Parque/);
    assert.equal(await app.page.$eval('.desk-card .demo-mark', (mark) => mark.textContent), 'Demostración');
    await screenshots(app, 'demo-signin');

    await choosePerson(app, 'Marta Suárez');
    assert.match(await app.text(), /Hola, Marta Suárez\. Tu PIN: 2222/);
    await pressKeys(app, '2222');
    await waitForFrame(app);
    const bar = await topBar(app);
    assert.match(bar.text, /Quelvo\s+Demostración\s+Consultorio del Parque/);
    assert.equal(await app.page.$eval('header.topbar .demo-mark', (mark) => mark.textContent), 'Demostración');

    // The agenda opens on today, full. On a holiday the demonstration leaves the day free, as a
    // practice would, and the last day before it that is no holiday (Carnival is two) shows what
    // a working day looks like.
    await app.page.waitForSelector('.agenda .agenda-toolbar', { timeout: 30_000 });
    const today = practiceDate();
    const isHoliday = async (date) =>
      date in ((await documentAt(app, `holidays/${date.slice(0, 4)}`))?.data?.dates ?? {});
    let shown = today;
    while (await isHoliday(shown)) shown = addDays(shown, -1);
    if (shown !== today) await showDate(app, shown);
    await app.page.waitForFunction(() => document.querySelectorAll('.appt').length >= 10, { timeout: 30_000 });
    const columns = await app.page.$$eval('.appt', (cards) => cards.length);
    assert.ok(columns >= 10, `${columns} turnos en la agenda`);
    if (shown === today) {
      const waiting = await waitingRoomEntries(app);
      assert.ok(waiting.length >= 2, `${waiting.length} en la sala de espera`);
    }
    await screenshots(app, 'demo-frame');
    await app.stop({ keepData: true });

    // A second run of the same folder starts the demonstration afresh.
    app = await launch({ dataDir: folder, args: ['--demo'] });
    assert.equal((await picker(app)).length, 3);
  } finally {
    await app.stop();
    rmSync(scratch, { recursive: true, force: true });
  }
});

// How much of each name the bar shows, and whether it is cut.
function barNames(app) {
  return app.page.$$eval('.topbar .practice-name, .topbar .person-line', (names) =>
    names.map((name) => ({ text: name.textContent, cut: name.scrollWidth > name.clientWidth, width: name.clientWidth })),
  );
}

test('the top bar gives the names room beside the mark, an administrator signed in', async () => {
  const scratch = freshFolder();
  const app = await launch({ dataDir: join(scratch, 'demo'), args: ['--demo'] });
  try {
    await picker(app);
    await choosePerson(app, 'Laura Giménez');
    await pressKeys(app, '1111');
    await waitForFrame(app);
    await app.page.waitForSelector('header.topbar .tour-button');
    assert.deepEqual((await topBar(app)).tabs, ['Agenda', 'Administración', 'Este equipo', 'Pacientes', 'Informes']);
    await app.page.setViewport({ width: 1280, height: 820 });
    assert.deepEqual((await barNames(app)).filter((name) => name.cut), []);
    // the help and tour buttons keep their words as their names and tooltips
    const marks = await app.page.$$eval('.topbar .help-button, .topbar .tour-button', (buttons) =>
      buttons.map((b) => [b.getAttribute('aria-label'), b.title]),
    );
    assert.deepEqual(marks, [
      ['Ayuda', 'Ayuda'],
      ['Recorrido guiado', 'Recorrido guiado'],
    ]);
    // at the smallest window the names may shorten, but still read as words
    await app.page.setViewport({ width: 1024, height: 640 });
    for (const name of await barNames(app)) assert.ok(name.width >= 80, `${name.text}: ${name.width} px`);
    await screenshots(app, 'demo-topbar-admin');
  } finally {
    await app.stop();
    rmSync(scratch, { recursive: true, force: true });
  }
});

test('a practice without --demo shows no PIN and no mark', async () => {
  const app = await launch();
  try {
    await practiceWithPeople(app, { owner: OWNER, people: [DESK] });
    assert.deepEqual(await picker(app), [
      ['Marta Díaz', null],
      ['Sofía Ruiz', null],
    ]);
    assert.equal(await app.page.$('.demo-mark'), null);
  } finally {
    await app.stop();
  }
});

test('a folder with a practice of its own is never taken for the demonstration', async () => {
  const real = await launch();
  await practiceWithPeople(real, { owner: OWNER, people: [DESK] });
  const folder = real.dataDir;
  await real.stop({ keepData: true });
  try {
    const database = readFileSync(join(folder, 'quelvo.db'));
    const result = await runToExit(['--demo', '--data-dir', folder]);
    assert.equal(result.code, 1);
    assert.match(result.stderr, /error al iniciar Quelvo: la carpeta .* tiene datos que no son de la demostración/);
    assert.deepEqual(readFileSync(join(folder, 'quelvo.db')), database);
  } finally {
    rmSync(real.scratch, { recursive: true, force: true });
  }
});
