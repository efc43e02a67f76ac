// "Estadísticas" from the real window: Administración's figures for the previous month — given,
// attended, absent, cancelled by the patient and by the practice — as cards, as bars by month and
// a heat map of absences by weekday and hour, and as tables; the same figures in the Excel file
// saved through the system's save dialog (read back with openpyxl); a professional sees only
// their own; the front desk does not see them.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import { appointment, patient, professional, seededPractice, signInTo, signOut } from './agenda_steps.mjs';
import { answerFileDialog, pressForDialog } from './file_dialogs.mjs';
import { clickButton, screenshots, topBar } from './shell_steps.mjs';
import { DESK, DOCTOR, OWNER } from './cast.mjs';
import { practiceDate, two } from './clock.mjs';

const WEEKDAYS = [1, 2, 3, 4, 5];
const GOMEZ = professional({ id: 'gomez', firstName: 'Laura', lastName: 'Gómez', rules: [{ weekdays: WEEKDAYS, start: '09:00', end: '13:00' }] });
const ALVAREZ = professional({ id: 'alvarez', firstName: 'Martín', lastName: 'Álvarez', rules: [{ weekdays: WEEKDAYS, start: '14:00', end: '18:00' }] });
const PEREZ = patient({ dni: '30111222', firstName: 'María', lastName: 'Pérez', insurer: { id: 'osde', name: 'OSDE', memberNumber: 'A-12' } });
const SOSA = patient({ dni: '33666777', firstName: 'Lucía', lastName: 'Sosa' });

const [year, month] = practiceDate().split('-').map(Number);
const MONTH = month === 1 ? `${year - 1}-12` : `${year}-${two(month - 1)}`;
const day = (n) => `${MONTH}-${two(n)}`;

// The previous month, worked out by hand: Gómez 4 attended, 2 absent, 1 cancelled by the
// patient; Álvarez 2 attended, 1 cancelled by the practice. 10 given, 6 attended, 2 absent.
const docs = [
  GOMEZ,
  ALVAREZ,
  PEREZ,
  SOSA,
  ...appointment({ id: 'g1', pro: GOMEZ, pat: PEREZ, date: day(3), start: '09:00', status: 'ATENDIDO' }),
  ...appointment({ id: 'g2', pro: GOMEZ, pat: SOSA, date: day(3), start: '09:30', status: 'AUSENTE' }),
  ...appointment({ id: 'g3', pro: GOMEZ, pat: PEREZ, date: day(10), start: '09:00', status: 'ATENDIDO' }),
  ...appointment({ id: 'g4', pro: GOMEZ, pat: SOSA, date: day(10), start: '09:30', status: 'AUSENTE' }),
  ...appointment({ id: 'g5', pro: GOMEZ, pat: PEREZ, date: day(17), start: '10:00', status: 'ATENDIDO' }),
  ...appointment({ id: 'g6', pro: GOMEZ, pat: SOSA, date: day(17), start: '11:00', status: 'ATENDIDO' }),
  ...appointment({ id: 'g7', pro: GOMEZ, pat: PEREZ, date: day(18), start: '11:00', status: 'CANCELADO_PACIENTE' }),
  ...appointment({ id: 'a1', pro: ALVAREZ, pat: PEREZ, date: day(4), start: '15:00', status: 'ATENDIDO' }),
  ...appointment({ id: 'a2', pro: ALVAREZ, pat: SOSA, date: day(11), start: '15:00', status: 'ATENDIDO' }),
  ...appointment({ id: 'a3', pro: ALVAREZ, pat: SOSA, date: day(12), start: '16:00', status: 'CANCELADO_CONSULTORIO' }),
];

let app;
let scratch;
before(async () => {
  scratch = mkdtempSync(join(tmpdir(), 'quelvo-cifras-'));
  ({ app } = await seededPractice({ docs, people: [DESK, DOCTOR] }));
  await app.page.setViewport({ width: 1280, height: 820 });
});
after(async () => {
  await app?.stop();
  if (scratch) rmSync(scratch, { recursive: true, force: true });
});

async function openStatistics(person) {
  await signInTo(app, person);
  await clickButton(app, 'Informes');
  await clickButton(app, 'Estadísticas');
  await app.page.waitForSelector('.statistics-screen .figure-cards', { timeout: 30_000 });
  await clickButton(app, 'Mes anterior');
  await app.page.waitForFunction(() => document.querySelectorAll('.month-bars .chart-bar').length === 1, { timeout: 15_000 });
}

const cards = () =>
  app.page.$$eval('.figure-card', (list) => Object.fromEntries(list.map((card) => [card.querySelector('.figure-label').textContent, card.querySelector('.figure-value').textContent])));

const table = (title) =>
  app.page.$eval(`.figures-block[data-table="${title}"]`, (block) => ({
    head: [...block.querySelectorAll('thead th')].map((th) => th.textContent),
    rows: [...block.querySelectorAll('tbody tr, tfoot tr')].map((row) => [...row.cells].map((cell) => cell.textContent)),
  }));

test('Administración sees the month counted, drawn and tabled', async () => {
  await openStatistics(OWNER);
  const shown = await cards();
  assert.deepEqual(
    [shown['Turnos dados'], shown.Atendidos, shown.Ausentes, shown['Cancelados por el paciente'], shown['Cancelados por el consultorio']],
    ['10', '6', '2', '1', '1'],
  );
  assert.match(await app.text('.figure-card.tone-danger'), /25 % de ausentismo/);
  const professionals = await table('Por profesional');
  assert.deepEqual(
    professionals.rows.map((row) => row.slice(0, 6)),
    [
      ['Álvarez, Martín', '3', '2', '0', '0', '1'],
      ['Gómez, Laura', '7', '4', '2', '1', '0'],
      ['Total', '10', '6', '2', '1', '1'],
    ],
  );
  const insurers = await table('Por obra social');
  assert.deepEqual(insurers.rows.map((row) => row.slice(0, 2)), [['OSDE', '5'], ['Particular', '5'], ['Total', '10']]);
  // the bar stacks what became of the month's appointments; the heat map has a cell per
  // weekday and hour with an attended or absent visit
  assert.equal(await app.page.$$eval('.month-bars .chart-bar rect', (rects) => rects.length), 3);
  // (days 3, 10 and 17 share a weekday, and so do 4 and 11)
  const titles = await app.page.$$eval('.heat-map .heat-cell title', (list) => list.map((title) => title.textContent));
  assert.equal(titles.length, 4, titles.join('\n'));
  assert.match(titles[0], / 09:00: 2 ausentes de 4 \(50 %\)$/);
  assert.match(titles[3], / 15:00: 0 ausentes de 2 \(0 %\)$/);
  await screenshots(app, 'statistics');
  await app.page.evaluate(() => document.querySelector('.figures-block')?.scrollIntoView());
  await screenshots(app, 'statistics-tables');
});

const READ_XLSX = `
import json, sys, openpyxl
book = openpyxl.load_workbook(sys.argv[1])
print(json.dumps({s.title: [[c.value for c in row] for row in s.iter_rows()] for s in book.worksheets}, default=str))
`;

const percentOf = (text) => (text === '—' ? null : Number(text.replace(' %', '').replace(',', '.')) / 100);

test('the same figures are in the Excel file', async () => {
  const saved = join(scratch, 'estadisticas.xlsx');
  const dialog = answerFileDialog('Guardar como', saved);
  await pressForDialog(app, 'Exportar Excel…');
  await dialog;
  const deadline = Date.now() + 30_000;
  while (!existsSync(saved) && Date.now() < deadline) await new Promise((done) => setTimeout(done, 200));
  const sheets = JSON.parse(execFileSync('/usr/bin/python3', ['-c', READ_XLSX, saved], { encoding: 'utf8' }));
  assert.deepEqual(Object.keys(sheets), ['Resumen', 'Por mes', 'Por profesional', 'Por obra social', 'Por día', 'Por hora', 'Ausencias']);
  for (const [title, sheet] of [
    ['Por profesional', 'Por profesional'],
    ['Por obra social', 'Por obra social'],
    ['Por hora', 'Por hora'],
  ]) {
    const shown = await table(title);
    const rows = sheets[sheet];
    const head = rows.findIndex((row) => row[0] === shown.head[0]);
    assert.deepEqual(rows[head], shown.head, sheet);
    const read = rows.slice(head + 1, head + 1 + shown.rows.length);
    assert.equal(read.length, shown.rows.length, sheet);
    shown.rows.forEach((row, index) => {
      const cells = read[index];
      assert.equal(cells[0], row[0], sheet);
      // counts as numbers, the rates as ratios, the hours with one decimal
      assert.deepEqual(cells.slice(1, 8), row.slice(1, 8).map(Number), `${sheet} ${row[0]}`);
      const rate = percentOf(row[8]);
      if (rate === null) assert.equal(cells[8], null);
      else assert.ok(Math.abs(cells[8] - rate) < 0.0005, `${sheet} ${row[0]} ${cells[8]} ${row[8]}`);
      assert.ok(Math.abs(cells[9] - Number(row[9].replace(',', '.'))) < 0.05, `${sheet} ${row[0]} horas`);
    });
  }
  await signOut(app);
});

test('a professional sees only their own figures; the front desk has none', async () => {
  await openStatistics(DOCTOR);
  assert.equal(await app.text('.own-only'), 'Solo se muestran tus turnos.');
  assert.equal(await app.page.$('.statistics-screen .report-controls select'), null);
  const shown = await cards();
  assert.equal(shown['Turnos dados'], '7');
  assert.deepEqual((await table('Por profesional')).rows.map((row) => row[0]), ['Gómez, Laura', 'Total']);
  await signOut(app);

  await signInTo(app, DESK);
  await clickButton(app, 'Informes');
  await app.page.waitForSelector('.report-screen', { timeout: 15_000 });
  assert.deepEqual(
    await app.page.$$eval('.reports .subtabs button', (buttons) => buttons.map((button) => button.textContent)),
    ['Prestaciones por obra social', 'Caja del día'],
  );
  assert.deepEqual((await topBar(app)).tabs, ['Agenda', 'Pacientes', 'Lista de espera', 'Ausencias', 'Informes']);
  await signOut(app);
});
