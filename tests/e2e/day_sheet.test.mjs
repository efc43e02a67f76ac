// The day's sheet on paper from the real window: "🖨 Imprimir" asks the host to print the page,
// which (started with the test-only --print-to-pdf) writes the page as printed to a PDF file;
// its text, read back with pdftotext, must hold a page per professional column with the rows
// in start order, and its first page is kept as an image to look at.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import { artifactsDir } from './harness.mjs';
import {
  appointment,
  patient,
  professional,
  seededPractice,
  showDate,
  signInTo,
  signOut,
  waitForCard,
} from './agenda_steps.mjs';
import { clickButton } from './shell_steps.mjs';
import { DESK, DOCTOR } from './cast.mjs';
import { nextDateOn } from './clock.mjs';


const ALVAREZ = professional({
  id: 'alvarez',
  firstName: 'Martín',
  lastName: 'Álvarez',
  specialties: ['Kinesiología'],
  rules: [{ weekdays: [1, 2, 3, 4, 5], start: '09:00', end: '13:00' }],
});
const GOMEZ = professional({
  id: 'gomez',
  firstName: 'Laura',
  lastName: 'Gómez',
  specialties: ['Clínica médica'],
  rules: [{ weekdays: [1, 2, 3, 4, 5], start: '09:00', end: '12:00', slotMin: 20 }],
});
const ZAPATA = professional({
  id: 'zapata',
  firstName: 'Ana',
  lastName: 'Zapata',
  rules: [{ weekdays: [1, 2, 3, 4, 5], start: '14:00', end: '18:00' }],
});

const PEREZ = patient({
  dni: '30111222',
  firstName: 'María',
  lastName: 'Pérez',
  phone: '+5491122223333',
  insurer: { id: 'osde', name: 'OSDE', memberNumber: 'A-12' },
});
const LOPEZ = patient({ dni: '28444555', firstName: 'Juan Carlos', lastName: 'López', phone: '+5491144445555' });
const SOSA = patient({ dni: '33666777', firstName: 'Lucía', lastName: 'Sosa' });
const RUIZ = patient({ dni: '27888999', firstName: 'Pedro', lastName: 'Ruiz', insurer: { id: 'ioma', name: 'IOMA' } });
const BENITEZ = patient({ dni: '35000111', firstName: 'Carla', lastName: 'Benítez', phone: '+5491166667777' });

const DAY = nextDateOn([3]);

const docs = [
  GOMEZ,
  ALVAREZ,
  ZAPATA,
  PEREZ,
  LOPEZ,
  SOSA,
  RUIZ,
  BENITEZ,
  // written out of order: the sheet sorts them
  ...appointment({ id: 'a3', pro: ALVAREZ, pat: SOSA, date: DAY, start: '10:30', status: 'CONFIRMADO' }),
  ...appointment({ id: 'a1', pro: ALVAREZ, pat: PEREZ, date: DAY, start: '09:00', minutes: 30, reason: 'Dolor lumbar' }),
  ...appointment({ id: 'ast', pro: ALVAREZ, pat: RUIZ, date: DAY, start: '09:30', isOverbook: true, typeName: 'Control' }),
  ...appointment({ id: 'a2', pro: ALVAREZ, pat: LOPEZ, date: DAY, start: '09:30', status: 'AUSENTE' }),
  ...appointment({ id: 'ax', pro: ALVAREZ, pat: BENITEZ, date: DAY, start: '11:00', status: 'CANCELADO_PACIENTE', cancelReason: 'Viaje' }),
  ...appointment({ id: 'g1', pro: GOMEZ, pat: BENITEZ, date: DAY, start: '09:40', minutes: 20, typeName: 'Primera vez' }),
];

let app;
let scratch;
let pdf;
before(async () => {
  scratch = mkdtempSync(join(tmpdir(), 'quelvo-sheet-'));
  pdf = join(scratch, 'hoja.pdf');
  ({ app } = await seededPractice({ docs, people: [DESK, DOCTOR], args: ['--print-to-pdf', pdf] }));
  await app.page.setViewport({ width: 1280, height: 820 });
  await signInTo(app, DESK);
  await showDate(app, DAY);
  await waitForCard(app, 'g1');
});
after(async () => {
  await app?.stop();
  if (scratch) rmSync(scratch, { recursive: true, force: true });
});

async function waitForFile(path, timeout = 30_000) {
  const deadline = Date.now() + timeout;
  while (!existsSync(path)) {
    if (Date.now() > deadline) throw new Error(`no apareció ${path}\n--- salida de quelvo ---\n${app.output.stderr}`);
    await new Promise((done) => setTimeout(done, 200));
  }
}

const pdfText = (path) => execFileSync('pdftotext', ['-layout', path, '-'], { encoding: 'utf8' });
// One text per page, without the empty one after the last form feed.
const pages = (text) => text.split('\f').filter((page) => page.trim() !== '');
const lineWith = (page, text) => page.split('\n').find((line) => line.includes(text)) ?? '';

function inOrder(page, texts) {
  const at = texts.map((text) => page.indexOf(text));
  assert.ok(at.every((index) => index >= 0), `faltan filas: ${texts.filter((_, i) => at[i] < 0)}\n${page}`);
  assert.deepEqual([...at].sort((a, b) => a - b), at, `orden: ${texts}\n${page}`);
}

test('the day prints a page per column, its rows in start order with their data', async () => {
  const heading = await app.page.$eval('.day-heading', (element) => element.textContent);
  await clickButton(app, '🖨 Imprimir');
  await waitForFile(pdf);
  // kept first, to look at even when a check below fails
  mkdirSync(artifactsDir, { recursive: true });
  execFileSync('pdftoppm', ['-png', '-r', '90', '-f', '1', '-l', '1', '-singlefile', pdf, join(artifactsDir, 'day-sheet')]);

  const info = execFileSync('pdfinfo', [pdf], { encoding: 'utf8' });
  assert.match(info, /Pages:\s+3\n/);
  assert.match(info, /Page size:\s+59[45]\.\d+ x 841\.\d+ pts \(A4\)/);

  const [alvarez, gomez, zapata] = pages(pdfText(pdf));
  // the columns in the agenda's order: Álvarez, Gómez, Zapata
  for (const [page, name, specialty] of [
    [alvarez, 'Martín Álvarez', 'Kinesiología'],
    [gomez, 'Laura Gómez', 'Clínica médica'],
    [zapata, 'Ana Zapata', null],
  ]) {
    assert.match(page, /CONSULTORIO NORTE/);
    assert.ok(lineWith(page, name).includes(heading), `${name} y ${heading}:\n${page}`);
    if (specialty) assert.ok(page.includes(specialty), page);
  }

  // a long name may wrap inside its cell: rows are found by their first line
  inOrder(alvarez, ['09:00', 'Pérez, María', '09:30', 'López, Juan', '09:30 ST', 'Ruiz, Pedro', '10:30', 'Sosa, Lucía']);
  assert.ok(!alvarez.includes('Benítez'), 'el turno cancelado no se imprime');
  const perez = lineWith(alvarez, 'Pérez, María');
  // the reason may wrap in its cell too
  for (const part of ['30111222', '+5491122223333', 'Consulta', 'OSDE · A-12', 'Dolor', 'Reservado']) {
    assert.ok(perez.includes(part), `${part} en «${perez}»`);
  }
  assert.ok(alvarez.includes('lumbar'), alvarez);
  assert.ok(lineWith(alvarez, 'López, Juan').includes('Ausente'));
  assert.ok(lineWith(alvarez, 'Ruiz, Pedro').includes('IOMA'));
  assert.ok(lineWith(alvarez, 'Sosa, Lucía').includes('Confirmado'));
  assert.ok(alvarez.includes('4 turnos · 0 en sala · 0 atendidos · 1 ausentes'), alvarez);

  assert.ok(lineWith(gomez, 'Benítez, Carla').includes('Primera'));
  assert.ok(gomez.includes('1 turnos · 0 en sala · 0 atendidos · 0 ausentes'), gomez);
  assert.ok(zapata.includes('Sin turnos.'), zapata);
  assert.ok(zapata.includes('0 turnos'), zapata);

  // the window itself is untouched by the print
  assert.equal(await app.page.$eval('.day-sheet', (sheet) => getComputedStyle(sheet).display), 'none');

});

test('a professional prints only its own column', async () => {
  rmSync(pdf, { force: true });
  await signOut(app);
  await signInTo(app, DOCTOR);
  await showDate(app, DAY);
  await waitForCard(app, 'g1');
  await clickButton(app, '🖨 Imprimir');
  await waitForFile(pdf);
  const printed = pages(pdfText(pdf));
  assert.equal(printed.length, 1, printed.join('\n---\n'));
  assert.ok(lineWith(printed[0], 'Laura Gómez').length > 0);
  assert.ok(lineWith(printed[0], 'Benítez, Carla').includes('09:40'));
  assert.ok(!printed[0].includes('Pérez'));
});
