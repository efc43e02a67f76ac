// "Consultorio y avisos" on the real window: the form filled from the practice, the sample
// confirmation and the map link following the fields as they are typed, the messages of a
// refused save (nothing written), the warning of working alone with three professionals before
// saving, and the agenda turning into one column as soon as the save is through.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { fakeOpener } from './agenda_steps.mjs';
import {
  checkBox,
  errorList,
  openAdmin,
  practiceWithDocuments,
  professional,
  retype,
  screenshotsShowing,
  signIn,
} from './admin_steps.mjs';
import { clickButton, documentAt, fieldValue, fill, screenshots, topBar, waitForGone } from './shell_steps.mjs';
import { OWNER } from './cast.mjs';

const opener = fakeOpener();
let app;
before(async () => {
  app = await practiceWithDocuments({
    documents: [
      professional('gomez', 'Laura', 'Gómez'),
      professional('alvarez', 'Martín', 'Álvarez'),
      professional('zapata', 'Ana', 'Zapata'),
    ],
    env: opener.env,
  });
  await app.page.setViewport({ width: 1280, height: 820 });
  await signIn(app, OWNER);
});
after(async () => {
  await app?.stop();
  opener.remove();
});

const columnNames = () => app.page.$$eval('.col-head .col-name', (heads) => heads.map((head) => head.textContent.trim()));
const sampleText = () => app.page.$eval('.sample-notice pre', (pre) => pre.textContent);

async function waitForSample(piece) {
  await app.page.waitForFunction((text) => document.querySelector('.sample-notice pre')?.textContent.includes(text), { timeout: 15_000 }, piece);
}

async function practice() {
  return (await documentAt(app, 'orgs/local')).data;
}

test('the agenda starts with a column for each of the three professionals', async () => {
  await app.page.waitForSelector('.col-head .col-name', { timeout: 15_000 });
  assert.deepEqual(await columnNames(), ['Martín Álvarez', 'Laura Gómez', 'Ana Zapata']);
});

test('the sample confirmation and the map link follow the fields as they are typed', async () => {
  await openAdmin(app, 'Consultorio y avisos', 'Datos que ven los pacientes');
  assert.equal(await fieldValue(app, 'Nombre'), 'Consultorio Norte');
  assert.doesNotMatch(await app.text('.admin-body'), /Cómo llegar:/);
  assert.equal(await app.page.$eval('.sample-notice summary', (summary) => summary.textContent), 'Ver ejemplo del mensaje');
  await app.page.click('.sample-notice summary');
  await waitForSample('Tu turno quedó reservado:');
  const first = await sampleText();
  assert.match(first, /^Hola María:\n\nTu turno quedó reservado:\n\n📅 .+ hs\n👤 Laura Gómez — Kinesiología\n📍 Consultorio Norte\n\nConsultorio Norte$/);

  await fill(app, 'Dirección', 'Av. Corrientes 1234, CABA');
  await app.waitForText('probar el link');
  await waitForSample('📍 Consultorio Norte — Av. Corrientes 1234, CABA\nCómo llegar: https://');
  assert.match(await sampleText(), /query=Av\.%20Corrientes%201234%2C%20CABA\n/);
  await fill(app, 'Teléfono', '11 4444-5555');
  await waitForSample('\n\nSi no podés venir, avisanos al 11 4444-5555.\n\nConsultorio Norte');
  await fill(app, 'Link de Google Maps (opcional)', 'https://maps.app.goo.gl/abc');
  await waitForSample('Cómo llegar: https://maps.app.goo.gl/abc\n');
  await screenshots(app, 'admin-settings');

  await clickButton(app, 'probar el link');
  for (let tries = 0; tries < 100 && !opener.opened().includes('https://maps.app.goo.gl/abc'); tries += 1) {
    await new Promise((done) => setTimeout(done, 100));
  }
  assert.deepEqual(opener.opened(), ['https://maps.app.goo.gl/abc']);
});

test('a refused save lists every message and writes nothing', async () => {
  const before = await practice();
  await retype(app, 'Nombre', 'A');
  await retype(app, 'Email de respuesta', '   ');
  await retype(app, 'Link de Google Maps (opcional)', 'http://maps.app.goo.gl/abc');
  await clickButton(app, 'Guardar');
  assert.deepEqual(await errorList(app), [
    'Falta el nombre del consultorio',
    'El email no es válido',
    'El link de Google Maps tiene que empezar con https://',
  ]);
  assert.deepEqual(await practice(), before);
  await screenshotsShowing(app, 'admin-settings-messages', '.admin-body .actions');
});

test('working alone warns about three professionals before saving; the save turns the agenda into one column', async () => {
  await checkBox(app, 'Trabajo solo, sin secretaría', true);
  await app.waitForText('Ojo: hay 3 profesionales activos y se va a ver una sola agenda.');
  assert.equal(
    await app.page.$$eval('.admin-body p b', (bolds) => bolds.at(-1).textContent),
    ' Ojo: hay 3 profesionales activos y se va a ver una sola agenda.',
  );
  assert.equal((await practice()).settings.soloProfesional, false);
  await screenshotsShowing(app, 'admin-settings-solo', '.admin-body .actions');

  await retype(app, 'Nombre', 'Consultorio Norte Sur ');
  await retype(app, 'Email de respuesta', ' Turnos@Norte.COM.ar ');
  await retype(app, 'Link de Google Maps (opcional)', ' https://maps.app.goo.gl/abc ');
  await clickButton(app, 'Guardar');
  await app.waitForText('Datos guardados.');
  await waitForGone(app, 'El email no es válido');
  const saved = await practice();
  assert.equal(saved.name, 'Consultorio Norte Sur');
  assert.equal(saved.email, 'turnos@norte.com.ar');
  assert.equal(saved.mapsUrl, 'https://maps.app.goo.gl/abc');
  assert.equal(saved.address, 'Av. Corrientes 1234, CABA');
  assert.equal(saved.phone, '11 4444-5555');
  // the notice settings setup wrote come back as they were
  assert.deepEqual(saved.settings, {
    reminderHoursBefore: 24,
    onlineBookingEnabled: false,
    onlineBookingMaxDaysAhead: 60,
    cancelMinHoursBefore: 12,
    lockGranularityMin: 5,
    notify: { emailConfirmation: false, emailReminder: false, whatsappReminder: false },
    professionalNotify: { enabled: false, daily: false, dailyHour: 7 },
    soloProfesional: true,
  });
  // the fields keep what was typed; the frame shows the new name at once
  assert.equal(await fieldValue(app, 'Email de respuesta'), ' Turnos@Norte.COM.ar ');
  await app.page.waitForFunction(() => document.querySelector('.practice-name')?.textContent === 'Consultorio Norte Sur', { timeout: 15_000 });
  assert.equal((await topBar(app)).practice, 'Consultorio Norte Sur');

  await clickButton(app, 'Agenda');
  await app.page.waitForFunction(() => document.querySelectorAll('.col-head .col-name').length === 1, { timeout: 15_000 });
  assert.deepEqual(await columnNames(), ['Martín Álvarez']);
});
