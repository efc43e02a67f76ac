// "Informes" from the real window: the month's attended visits per insurer on screen, the same
// rows in the spreadsheet file saved through the system's save dialog (read back with Python's
// csv module), and on paper (printed with the test-only --print-to-pdf and read back with
// pdftotext), a page per insurer; a professional sees only its own visits.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import { appointment, patient, professional, seededPractice, signInTo, signOut } from './agenda_steps.mjs';
import { answerFileDialog, pressForDialog } from './file_dialogs.mjs';
import { artifactsDir } from './harness.mjs';
import { clickButton, screenshots, topBar } from './shell_steps.mjs';
import { DESK, DOCTOR } from './cast.mjs';
import { practiceDate } from './clock.mjs';


const GOMEZ = professional({ id: 'gomez', firstName: 'Laura', lastName: 'Gómez' });
const ALVAREZ = professional({ id: 'alvarez', firstName: 'Martín', lastName: 'Álvarez' });

const PEREZ = patient({
  dni: '30111222',
  firstName: 'María',
  lastName: 'Pérez',
  insurer: { id: 'osde', name: 'OSDE', memberNumber: 'A-12' },
});
const FORMULA = patient({
  dni: '28444555',
  firstName: 'Juan',
  lastName: '=1+1',
  insurer: { id: 'ioma', name: 'IOMA', memberNumber: '-7' },
});
const SOSA = patient({ dni: '33666777', firstName: 'Lucía', lastName: 'Sosa' });

// The month offered first: the one before today's in the practice zone.
const [year, month] = practiceDate().split('-').map(Number);
const MONTH = month === 1 ? `${year - 1}-12` : `${year}-${String(month - 1).padStart(2, '0')}`;
const day = (n) => `${MONTH}-${String(n).padStart(2, '0')}`;
const dmy = (iso) => iso.split('-').reverse().join('/');

const docs = [
  GOMEZ,
  ALVAREZ,
  PEREZ,
  FORMULA,
  SOSA,
  ...appointment({ id: 'o2', pro: ALVAREZ, pat: PEREZ, date: day(12), start: '10:00', status: 'ATENDIDO', copay: 12500 }),
  ...appointment({ id: 'o1', pro: GOMEZ, pat: PEREZ, date: day(5), start: '09:00', status: 'ATENDIDO', copay: 1500.5 }),
  ...appointment({ id: 'i1', pro: GOMEZ, pat: FORMULA, date: day(7), start: '11:15', status: 'ATENDIDO' }),
  ...appointment({ id: 'p1', pro: ALVAREZ, pat: SOSA, date: day(8), start: '08:30', status: 'ATENDIDO' }),
  ...appointment({ id: 'abs', pro: GOMEZ, pat: SOSA, date: day(9), start: '09:00', status: 'AUSENTE' }),
  ...appointment({ id: 'can', pro: GOMEZ, pat: PEREZ, date: day(10), start: '09:00', status: 'CANCELADO_PACIENTE' }),
  ...appointment({ id: 'res', pro: GOMEZ, pat: PEREZ, date: day(11), start: '09:00', status: 'RESERVADO' }),
];

let app;
let scratch;
let pdf;
before(async () => {
  scratch = mkdtempSync(join(tmpdir(), 'quelvo-informe-'));
  pdf = join(scratch, 'informe.pdf');
  ({ app } = await seededPractice({ docs, people: [DESK, DOCTOR], args: ['--print-to-pdf', pdf] }));
  await app.page.setViewport({ width: 1280, height: 820 });
});
after(async () => {
  await app?.stop();
  if (scratch) rmSync(scratch, { recursive: true, force: true });
});

async function openReports(person) {
  await signInTo(app, person);
  await clickButton(app, 'Informes');
  await app.page.waitForSelector('.report-screen .report-total, .report-screen .report-empty', { timeout: 30_000 });
}

// The columns every block shows, in the spreadsheet's order after its "Obra social"; a block
// also shows the coverage its insurer asks for, and what its visits lack.
const COLUMNS = ['Fecha', 'Hora', 'Paciente', 'DNI', 'Plan', 'N.º de afiliado', 'Tipo', 'Profesional', 'Estado', 'Copago'];
const COVERAGE = ['N.º de orden', 'Token', 'Autorización', 'Falta'];

// Each block as shown: its name, its rows' cells in COLUMNS order, the same with the coverage
// columns (empty where the block does not show one; "Falta" without its button), and its foot.
function shownBlocks() {
  return app.page.$$eval(
    '.report-block',
    (blocks, columns, coverage) =>
      blocks.map((block) => {
        const titles = [...block.querySelectorAll('thead th')].map((th) => th.textContent);
        const cellsOf = (row, names) =>
          names.map((name) => {
            const cell = row.cells[titles.indexOf(name)];
            if (!cell) return '';
            return name === 'Falta' ? (cell.querySelector('.warn')?.textContent ?? '') : cell.textContent;
          });
        const rows = [...block.querySelectorAll('tbody tr')];
        return {
          name: block.querySelector('h3').textContent,
          rows: rows.map((row) => cellsOf(row, columns)),
          coverage: rows.map((row) => cellsOf(row, coverage)),
          foot: block.querySelector('.report-foot').textContent,
        };
      }),
    COLUMNS,
    COVERAGE,
  );
}

async function waitForFile(path, timeout = 30_000) {
  const deadline = Date.now() + timeout;
  while (!existsSync(path)) {
    if (Date.now() > deadline) throw new Error(`no apareció ${path}\n--- salida de quelvo ---\n${app.output.stderr}`);
    await new Promise((done) => setTimeout(done, 200));
  }
}

const READ_CSV = `
import csv, json, sys
with open(sys.argv[1], encoding='utf-8-sig', newline='') as f:
    print(json.dumps(list(csv.reader(f, delimiter=';'))))
`;

// The screen's texts as the spreadsheet holds them: amounts without "$ " and thousands
// separators, and a text that a spreadsheet would run as a formula behind an apostrophe.
function asSpreadsheet(cell, column) {
  if (column === 9) return cell.replace(/^\$ /, '').replaceAll('.', '');
  return /^[=+\-@]/.test(cell) ? `'${cell}` : cell;
}

test('the front desk sees the month per insurer, saves it as a spreadsheet and prints it', async () => {
  await openReports(DESK);
  assert.deepEqual((await topBar(app)).tabs, ['Agenda', 'Pacientes', 'Lista de espera', 'Ausencias', 'Informes']);
  assert.equal(await app.page.$eval('.report-controls .month-field', (input) => input.value), MONTH.split('-').reverse().join('/'));
  const blocks = await shownBlocks();
  assert.deepEqual(
    blocks.map((block) => [block.name, block.rows.map((row) => row[2])]),
    [
      ['IOMA', ['=1+1, Juan']],
      ['OSDE', ['Pérez, María', 'Pérez, María']],
      ['Particular', ['Sosa, Lucía']],
    ],
  );
  assert.deepEqual(blocks[1].rows[0], [
    dmy(day(5)), '09:00', 'Pérez, María', '30111222', '', 'A-12', 'Consulta', 'Gómez, Laura', 'Atendido', '$ 1.500,5',
  ]);
  assert.equal(blocks[1].rows[1][9], '$ 12.500');
  assert.equal(blocks[1].foot, '2 prestaciones · Copagos $ 14.000,5');
  assert.match(await app.text('.report-total'), /Total: 3 obras sociales · 4 prestaciones · Copagos \$ 14\.000,5/);
  await screenshots(app, 'insurer-report');

  // "Incluir ausentes" brings the absence, never the cancelled or booked ones
  await app.page.$eval('.report-controls input[type=checkbox]', (box) => box.click());
  await app.page.waitForFunction(() => document.querySelector('.report-total')?.textContent.includes('5 prestaciones'));
  const withAbsent = await shownBlocks();
  assert.deepEqual(withAbsent[2].rows.map((row) => row[8]), ['Atendido', 'Ausente']);

  // IOMA asks for an authorization beforehand: its visit says it lacks one
  assert.deepEqual(withAbsent[0].coverage, [['', '', '', 'autorización']]);
  assert.match(await app.text('.report-block[data-insurer="ioma"] .report-gaps'), /^1 prestación sin autorización$/);

  // Exportar CSV…: the system's save dialog, then the file read back by a real CSV reader
  const saved = join(scratch, 'prestaciones.csv');
  const dialog = answerFileDialog('Guardar como', saved);
  await pressForDialog(app, 'Exportar CSV…');
  await dialog;
  await waitForFile(saved);
  const bytes = readFileSync(saved);
  assert.deepEqual([...bytes.subarray(0, 3)], [0xef, 0xbb, 0xbf], 'UTF-8 con marca de orden de bytes');
  const records = JSON.parse(execFileSync('python3', ['-c', READ_CSV, saved], { encoding: 'utf8' }));
  assert.deepEqual(records[0], ['Obra social', ...COLUMNS, ...COVERAGE]);
  const expected = withAbsent.flatMap((block) =>
    block.rows.map((row, index) => [
      block.name,
      ...row.map((cell, column) => asSpreadsheet(cell, column)),
      ...block.coverage[index],
    ]),
  );
  assert.deepEqual(records.slice(1), expected);
  // the formula-like patient and member number come back as text
  assert.equal(records[1][3], "'=1+1, Juan");
  assert.equal(records[1][6], "'-7");

  // Imprimir: a page per insurer with the practice, the month and the totals
  await clickButton(app, '🖨 Imprimir');
  await waitForFile(pdf);
  mkdirSync(artifactsDir, { recursive: true });
  execFileSync('pdftoppm', ['-png', '-r', '90', '-f', '2', '-l', '2', '-singlefile', pdf, join(artifactsDir, 'insurer-report-sheet')]);
  const pages = execFileSync('pdftotext', ['-layout', pdf, '-'], { encoding: 'utf8' })
    .split('\f')
    .filter((page) => page.trim() !== '');
  assert.equal(pages.length, 3, pages.join('\n---\n'));
  const monthLabel = await app.text('.report-total strong');
  for (const [page, name, total] of [
    [pages[0], 'IOMA', 'Total: 1 prestación · Copagos $ 0'],
    [pages[1], 'OSDE', 'Total: 2 prestaciones · Copagos $ 14.000,5'],
    [pages[2], 'Particular', 'Total: 2 prestaciones · Copagos $ 0'],
  ]) {
    assert.match(page, /CONSULTORIO NORTE/);
    assert.ok(page.includes(name) && page.includes(monthLabel), `${name} ${monthLabel}:\n${page}`);
    assert.ok(page.includes(total), `${total}:\n${page}`);
  }
  assert.ok(pages[1].indexOf(dmy(day(5))) < pages[1].indexOf(dmy(day(12))), pages[1]);
  assert.equal(await app.page.$eval('.report-sheet', (sheet) => getComputedStyle(sheet).display), 'none');
  await signOut(app);
});

test('a professional sees only its own visits, and the list says so', async () => {
  await openReports(DOCTOR);
  assert.equal(await app.text('.own-only'), 'Solo se muestran tus prestaciones.');
  assert.equal(await app.page.$('.report-controls select'), null);
  const blocks = await shownBlocks();
  assert.deepEqual(
    blocks.map((block) => [block.name, block.rows.map((row) => row[7])]),
    [
      ['IOMA', ['Gómez, Laura']],
      ['OSDE', ['Gómez, Laura']],
    ],
  );
  await screenshots(app, 'insurer-report-professional');
  await signOut(app);
});
