// The month's close from the real window: each insurer says how many visits lack what it needs
// ("3 prestaciones sin orden"), a filter shows just those, "Completar" on one records it; the
// month saved as an Excel file through the system's save dialog reads back (with openpyxl) equal
// to the screen, dates as dates and amounts as numbers; and on paper each insurer fills pages of
// its own, every one headed "PAMI — hoja 2 de 3", with a line for the patient's signature.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import { appointment, patient, professional, seededPractice, signInTo, signOut } from './agenda_steps.mjs';
import { answerFileDialog, pressForDialog } from './file_dialogs.mjs';
import { artifactsDir } from './harness.mjs';
import { clickButton, documentAt, fill, screenshots } from './shell_steps.mjs';
import { DESK } from './cast.mjs';
import { practiceDate, two } from './clock.mjs';

const GOMEZ = professional({ id: 'gomez', firstName: 'Laura', lastName: 'Gómez' });
const ROJAS = patient({ dni: '20333444', firstName: 'Elsa', lastName: 'Rojas', insurer: { id: 'pami', name: 'PAMI', memberNumber: '150-1' } });
const PEREZ = patient({ dni: '30111222', firstName: 'María', lastName: 'Pérez', insurer: { id: 'osde', name: 'OSDE', memberNumber: 'A-12' } });

// PAMI pays a visit with its order, its authorization and the patient's signature; OSDE with a token.
const PAMI = {
  path: 'orgs/local/insurers/pami',
  data: { name: 'PAMI', plans: [], requiresAuthorization: true, requiresOrder: true, requiresToken: false, requiresSignature: true, active: true },
};
const OSDE = {
  path: 'orgs/local/insurers/osde',
  data: { name: 'OSDE', plans: ['210', '310'], requiresAuthorization: false, requiresOrder: false, requiresToken: true, requiresSignature: false, active: true },
};

// The month offered first: the one before today's in the practice zone.
const [year, month] = practiceDate().split('-').map(Number);
const MONTH = month === 1 ? `${year - 1}-12` : `${year}-${two(month - 1)}`;
const day = (n) => `${MONTH}-${two(n)}`;

// 40 PAMI visits: every fifth lacks its order, every eighth its authorization.
const PAMI_VISITS = 40;
const visits = [];
for (let n = 0; n < PAMI_VISITS; n += 1) {
  const [record, ...locks] = appointment({
    id: `pami${two(n)}`,
    pro: GOMEZ,
    pat: ROJAS,
    date: day(1 + (n % 28)),
    start: `${two(8 + Math.floor(n / 28) * 2)}:${two((n % 4) * 15)}`,
    status: 'ATENDIDO',
  });
  if (n % 5 !== 0) record.data.orderNumber = `OR-${1000 + n}`;
  if (n % 8 !== 0) record.data.authorization = `AU-${n}`;
  visits.push(record, ...locks);
}
const osdeVisit = (id, date, token, copay) => {
  const [record, ...locks] = appointment({ id, pro: GOMEZ, pat: PEREZ, date, start: '17:00', status: 'ATENDIDO', copay });
  record.data.plan = '210';
  if (token) record.data.token = token;
  return [record, ...locks];
};

const docs = [
  GOMEZ,
  ROJAS,
  PEREZ,
  PAMI,
  OSDE,
  ...visits,
  ...osdeVisit('osde1', day(3), '', 3000),
  ...osdeVisit('osde2', day(10), '771234', 3000),
  ...osdeVisit('osde3', day(17), '', 1500.5),
];

let app;
let scratch;
let pdf;
before(async () => {
  scratch = mkdtempSync(join(tmpdir(), 'quelvo-cierre-'));
  pdf = join(scratch, 'cierre.pdf');
  ({ app } = await seededPractice({ docs, people: [DESK], args: ['--print-to-pdf', pdf] }));
  await app.page.setViewport({ width: 1280, height: 820 });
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

// Each block as shown: name, the lines of what it lacks, and its rows by column title.
function shownBlocks() {
  return app.page.$$eval('.report-block', (blocks) =>
    blocks.map((block) => {
      const titles = [...block.querySelectorAll('thead th')].map((th) => th.textContent);
      return {
        name: block.querySelector('h3').textContent,
        gaps: block.querySelector('.report-gaps')?.textContent ?? '',
        rows: [...block.querySelectorAll('tbody tr')].map((row) =>
          Object.fromEntries(
            titles.map((title, index) => [
              title,
              title === 'Falta' ? (row.cells[index].querySelector('.warn')?.textContent ?? '') : row.cells[index].textContent,
            ]),
          ),
        ),
      };
    }),
  );
}

const missingOrders = Math.ceil(PAMI_VISITS / 5);
const missingAuthorizations = Math.ceil(PAMI_VISITS / 8);

test('each insurer says what its visits lack, a filter shows just those, and "Completar" records it', async () => {
  await signInTo(app, DESK);
  await clickButton(app, 'Informes');
  await app.page.waitForSelector('.report-screen .report-total', { timeout: 30_000 });
  let blocks = await shownBlocks();
  assert.deepEqual(
    blocks.map((block) => [block.name, block.gaps, block.rows.length]),
    [
      ['OSDE', '2 prestaciones sin token', 3],
      ['PAMI', `${missingOrders} prestaciones sin orden · ${missingAuthorizations} prestaciones sin autorización`, PAMI_VISITS],
    ],
  );
  assert.deepEqual(Object.keys(blocks[1].rows[0]), [
    'Fecha', 'Hora', 'Paciente', 'DNI', 'Plan', 'N.º de afiliado', 'N.º de orden', 'Autorización', 'Tipo', 'Profesional',
    'Estado', 'Copago', 'Falta',
  ]);
  assert.match(await app.text('.report-block[data-insurer="pami"]'), /Pide la firma del paciente/);

  const incomplete = 2 + PAMI_VISITS - (PAMI_VISITS - missingOrders - missingAuthorizations + 1);
  await app.page.evaluate(() =>
    [...document.querySelectorAll('.report-controls label.check')].find((label) => label.textContent.startsWith('Solo las incompletas'))?.querySelector('input').click(),
  );
  await app.page.waitForFunction(() => document.querySelectorAll('.report-block tbody tr:not(.incomplete)').length === 0);
  blocks = await shownBlocks();
  assert.equal(blocks.reduce((sum, block) => sum + block.rows.length, 0), incomplete);
  assert.ok(blocks.every((block) => block.rows.every((row) => row.Falta !== '')));
  await screenshots(app, 'month-close-incomplete');

  // "Completar" on OSDE's first visit without token
  await app.page.evaluate(() =>
    [...document.querySelectorAll('.report-block[data-insurer="osde"] tbody tr')][0].querySelector('.missing-cell button').click(),
  );
  await app.waitForText('Datos de la cobertura');
  await fill(app, 'Token (validado en el mostrador)', '  482913 ');
  await screenshots(app, 'month-close-complete-dialog');
  await clickButton(app, 'Guardar');
  await app.page.waitForFunction(
    () => document.querySelector('.report-block[data-insurer="osde"] .report-gaps')?.textContent === '1 prestación sin token',
    { timeout: 15_000 },
  );
  assert.equal((await documentAt(app, 'orgs/local/appointments/osde1')).data.token, '482913');
  // the filter keeps showing the ones still incomplete
  assert.equal((await shownBlocks())[0].rows.length, 1);
  await app.page.evaluate(() =>
    [...document.querySelectorAll('.report-controls label.check')].find((label) => label.textContent.startsWith('Solo las incompletas'))?.querySelector('input').click(),
  );
  await app.page.waitForFunction(() => document.querySelectorAll('.report-block[data-insurer="osde"] tbody tr').length === 3);
  await screenshots(app, 'month-close');
});

// Every sheet's cells as openpyxl reads them: text, a number, a date as yyyy-mm-dd, a time.
const READ_XLSX = `
import datetime, json, sys, openpyxl
book = openpyxl.load_workbook(sys.argv[1])
def cell(c):
    v = c.value
    if isinstance(v, datetime.datetime):
        return {'date': v.date().isoformat()} if v.time() == datetime.time(0) and 'h' not in c.number_format else {'time': v.strftime('%H:%M')}
    if isinstance(v, datetime.time):
        return {'time': v.strftime('%H:%M')}
    if isinstance(v, (int, float)) and not isinstance(v, bool):
        return {'number': v, 'format': c.number_format}
    return v
print(json.dumps({s.title: [[cell(c) for c in row] for row in s.iter_rows()] for s in book.worksheets}))
`;

const dmyToIso = (text) => text.split('/').reverse().join('-');
const pesos = (text) => (text === '' ? null : Number(text.replace(/^\$ /, '').replaceAll('.', '').replace(',', '.')));

test('the month saved as Excel reads back equal to the screen', async () => {
  const blocks = await shownBlocks();
  const saved = join(scratch, 'prestaciones.xlsx');
  const dialog = answerFileDialog('Guardar como', saved);
  await pressForDialog(app, 'Exportar Excel…');
  await dialog;
  await waitForFile(saved);
  const sheets = JSON.parse(execFileSync('/usr/bin/python3', ['-c', READ_XLSX, saved], { encoding: 'utf8' }));
  assert.deepEqual(Object.keys(sheets), ['Prestaciones', 'Por obra social']);
  const table = sheets.Prestaciones;
  assert.equal(table[0][0], 'Prestaciones por obra social');
  const head = table.findIndex((row) => row[0] === 'Obra social');
  const titles = table[head];
  assert.deepEqual(titles, [
    'Obra social', 'Fecha', 'Hora', 'Paciente', 'DNI', 'Plan', 'N.º de afiliado', 'Tipo', 'Profesional', 'Estado', 'Copago',
    'N.º de orden', 'Token', 'Autorización', 'Falta',
  ]);
  const rows = table.slice(head + 1, head + 1 + blocks.reduce((sum, block) => sum + block.rows.length, 0));
  const asText = (value) => value ?? '';
  const read = rows.map((row) => Object.fromEntries(titles.map((title, index) => [title, row[index] ?? null])));
  const expected = blocks.flatMap((block) =>
    block.rows.map((row) => ({
      'Obra social': block.name,
      Fecha: { date: dmyToIso(row.Fecha) },
      Hora: { time: row.Hora },
      Paciente: row.Paciente,
      DNI: row.DNI,
      Plan: row.Plan || null,
      'N.º de afiliado': row['N.º de afiliado'] || null,
      Tipo: row.Tipo || null,
      Profesional: row.Profesional,
      Estado: row.Estado,
      Copago: pesos(row.Copago) === null ? null : { number: pesos(row.Copago), format: '#,##0.00' },
      'N.º de orden': asText(row['N.º de orden']) || null,
      Token: asText(row.Token) || null,
      Autorización: asText(row['Autorización']) || null,
      Falta: row.Falta || null,
    })),
  );
  assert.deepEqual(read, expected);
  const total = table[head + 1 + expected.length];
  assert.equal(total[0], 'Total');
  assert.deepEqual(total[10], { number: 7500.5, format: '#,##0.00' });
  const byInsurer = sheets['Por obra social'];
  const pami = byInsurer.find((row) => row[0] === 'PAMI');
  assert.deepEqual(pami.slice(1, 2), [{ number: PAMI_VISITS, format: '0' }]);
  assert.deepEqual(pami[4], { number: missingOrders, format: '0' });
});

test('on paper each insurer has pages of its own, each naming it and the page, with signature lines', async () => {
  await clickButton(app, '🖨 Imprimir');
  await waitForFile(pdf);
  mkdirSync(artifactsDir, { recursive: true });
  execFileSync('pdftoppm', ['-png', '-r', '80', '-f', '2', '-l', '2', '-singlefile', pdf, join(artifactsDir, 'month-close-sheet')]);
  const pages = execFileSync('pdftotext', ['-layout', pdf, '-'], { encoding: 'utf8' })
    .split('\f')
    .filter((page) => page.trim() !== '');
  assert.equal(pages.length, 4, pages.join('\n---\n'));
  assert.match(pages[0], /OSDE — hoja 1 de 1/);
  assert.doesNotMatch(pages[0], /FIRMA/);
  for (let n = 1; n <= 3; n += 1) {
    const page = pages[n];
    assert.match(page, new RegExp(`PAMI — hoja ${n} de 3`), page);
    assert.match(page, /CONSULTORIO NORTE/);
    assert.match(page, /FIRMA/, page);
    if (n < 3) assert.match(page, new RegExp(`Sigue en la hoja ${n + 1}`), page);
  }
  assert.match(pages[3], new RegExp(`Total: ${PAMI_VISITS} prestaciones`), pages[3]);
  assert.match(pages[3], new RegExp(`Faltan datos: ${missingOrders} prestaciones sin orden`), pages[3]);
  // every visit is on paper once, in order
  const printed = pages.slice(1).join('\n').match(/Rojas, Elsa/g) ?? [];
  assert.equal(printed.length, PAMI_VISITS);
  await signOut(app);
});

