// Copays and the day's cash from the real window: the agenda's detail offers "Copago $ 3.000 —
// Cobrar" and, once paid, reads "Cobrado $ 3.000 en efectivo · 10:42 · Sofía Ruiz"; "Llegó" on a
// visit whose insurer wants an order asks for it first; "Caja" lists the day's payments, takes
// one without an appointment, voids one with its reason (it stays listed, struck through), and
// "Cerrar la caja" keeps the cash counted against the expected with the difference; the day's
// cash prints; Administración sees everyone's.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import { appointment, appointmentDoc, patient, professional, seededPractice, selectCard, signInTo, signOut, waitForCard } from './agenda_steps.mjs';
import { artifactsDir } from './harness.mjs';
import { clickButton, fill, screenshots } from './shell_steps.mjs';
import { DESK, OWNER } from './cast.mjs';
import { practiceDate } from './clock.mjs';

const TODAY = practiceDate();
const GOMEZ = professional({
  id: 'gomez',
  firstName: 'Laura',
  lastName: 'Gómez',
  color: '#2563eb',
  rules: [{ start: '00:00', end: '24:00' }],
});
const PEREZ = patient({ dni: '30111222', firstName: 'María', lastName: 'Pérez', insurer: { id: 'osde', name: 'OSDE', memberNumber: 'A-12' } });
const ROJAS = patient({ dni: '20333444', firstName: 'Elsa', lastName: 'Rojas', insurer: { id: 'pami', name: 'PAMI', memberNumber: '150-1' } });
const PAMI = {
  path: 'orgs/local/insurers/pami',
  data: { name: 'PAMI', plans: [], requiresAuthorization: true, requiresOrder: true, requiresToken: false, requiresSignature: true, active: true },
};

let app;
let scratch;
let pdf;
before(async () => {
  scratch = mkdtempSync(join(tmpdir(), 'quelvo-caja-'));
  pdf = join(scratch, 'caja.pdf');
  const docs = [
    GOMEZ,
    PEREZ,
    ROJAS,
    PAMI,
    ...appointment({ id: 'a1', pro: GOMEZ, pat: PEREZ, date: TODAY, start: '00:00', status: 'CONFIRMADO', copay: 3000 }),
    ...appointment({ id: 'a2', pro: GOMEZ, pat: ROJAS, date: TODAY, start: '00:30', status: 'CONFIRMADO' }),
  ];
  ({ app } = await seededPractice({ docs, people: [DESK], args: ['--print-to-pdf', pdf] }));
  await app.page.setViewport({ width: 1280, height: 820 });
});
after(async () => {
  await app?.stop();
  if (scratch) rmSync(scratch, { recursive: true, force: true });
});

// Payments and closes are no page's to read: the test reads them from the database file.
function stored(collection) {
  const rows = execFileSync(
    'sqlite3',
    [join(app.dataDir, 'quelvo.db'), `SELECT data FROM docs WHERE path LIKE 'orgs/local/${collection}/%' ORDER BY path`],
    { encoding: 'utf8' },
  );
  return rows
    .split('\n')
    .filter(Boolean)
    .map((data) => ({ data: JSON.parse(data) }));
}

async function waitForFile(path, timeout = 30_000) {
  const deadline = Date.now() + timeout;
  while (!existsSync(path)) {
    if (Date.now() > deadline) throw new Error(`no apareció ${path}\n--- salida de quelvo ---\n${app.output.stderr}`);
    await new Promise((done) => setTimeout(done, 200));
  }
}

const detailRow = (label) =>
  app.page.evaluate((wanted) => {
    const dt = [...document.querySelectorAll('.detail .detail-rows dt')].find((each) => each.textContent === wanted);
    return dt?.nextElementSibling?.textContent.replace(/\s+/g, ' ').trim() ?? null;
  }, label);

async function pressIn(selector, label) {
  await app.page.waitForFunction(
    (scope, text) => [...document.querySelectorAll(`${scope} button`)].some((b) => b.textContent.trim() === text && !b.disabled),
    { timeout: 15_000 },
    selector,
    label,
  );
  await app.page.evaluate(
    (scope, text) => [...document.querySelectorAll(`${scope} button`)].find((b) => b.textContent.trim() === text && !b.disabled).click(),
    selector,
    label,
  );
}

test('the detail offers the copay, takes it in one press and says who took it and when', async () => {
  await signInTo(app, DESK);
  await selectCard(app, 'a1');
  assert.equal(await detailRow('Cobro'), 'Copago $ 3.000 — Cobrar');
  await pressIn('.detail', 'Cobrar');
  await app.page.waitForSelector('.payment-form');
  assert.equal(await app.page.$eval('.payment-form input', (input) => input.value), '3000');
  // no way of paying chosen yet: the core is not asked
  await pressIn('.payment-form', 'Cobrar');
  await app.waitForText('Elegí cómo pagó.');
  await pressIn('.payment-form .method-buttons', 'Efectivo');
  await screenshots(app, 'cash-pay-dialog');
  await pressIn('.payment-form', 'Cobrar');
  await app.page.waitForFunction(() => !document.querySelector('.payment-form'), { timeout: 15_000 });
  await app.page.waitForFunction(() => document.querySelector('.paid-line'), { timeout: 15_000 });
  assert.match(await detailRow('Cobro'), /^Cobrado \$ 3\.000 en efectivo · \d\d:\d\d · Sofía Ruiz ?Cobrar otro importe…$/);
  const [payment] = stored('payments');
  assert.equal(payment.data.amountCents, 300000);
  // the payments are read through the cash desk's commands only
  assert.equal((await app.call('store.query', { spec: { collection: 'orgs/local/payments' } })).error?.code, 'permission-denied');
  assert.equal(payment.data.appointmentId, 'a1');
  await screenshots(app, 'cash-paid-detail');
});

test('"Llegó" on a visit whose insurer wants an order asks for it, then marks the arrival', async () => {
  await selectCard(app, 'a2');
  assert.equal(await detailRow('Para facturar'), 'Falta: orden y autorizaciónCompletar…');
  await pressIn('.detail', 'Llegó');
  await app.waitForText('Datos de la cobertura');
  await fill(app, 'N.º de orden o bono', 'OR-77');
  await fill(app, 'Código de autorización', 'AU-9');
  await screenshots(app, 'cash-arrival-coverage');
  await pressIn('.coverage-form', 'Guardar y marcar llegada');
  await waitForCard(app, 'a2', 'EN_SALA');
  const stored = await appointmentDoc(app, 'a2');
  assert.deepEqual([stored.orderNumber, stored.authorization, stored.status], ['OR-77', 'AU-9', 'EN_SALA']);
  assert.equal(await detailRow('Para facturar'), 'Orden OR-77 · Autorización AU-9Corregir…');
});

// "Informes" → "Caja del día".
async function openCash() {
  await clickButton(app, 'Informes');
  await clickButton(app, 'Caja del día');
  await app.page.waitForSelector('.cash-screen .cash-big', { timeout: 15_000 });
}

const paymentRows = () =>
  app.page.$$eval('.cash-payments tbody tr', (rows) =>
    rows.map((row) => ({ cells: [...row.cells].slice(0, 6).map((cell) => cell.innerText.trim()), voided: row.classList.contains('voided') })),
  );

test('"Caja": a payment without an appointment, a void with its reason, and the close with its difference', async () => {
  await openCash();
  assert.equal(await app.text('.cash-big'), '$ 3.000');
  assert.equal(await app.text('.cash-expected'), '$ 3.000');
  assert.match(await app.text('.cash-close'), /Todavía no la cerraste\./);

  await clickButton(app, '+ Cobro sin turno');
  await app.page.waitForSelector('.payment-form');
  await fill(app, 'Importe ($)', '10.000,50');
  await pressIn('.payment-form .method-buttons', 'Transferencia');
  await fill(app, 'Qué se cobra', 'Seña de una cirugía');
  await pressIn('.payment-form', 'Cobrar');
  await app.page.waitForFunction(() => document.querySelector('.cash-big')?.textContent === '$ 13.000,50', { timeout: 15_000 });
  let rows = await paymentRows();
  assert.deepEqual(
    rows.map((row) => row.cells.slice(1)),
    [
      ['Pérez, María', 'Gómez, Laura', 'Efectivo', 'Sofía Ruiz', '$ 3.000'],
      ['Seña de una cirugía', '', 'Transferencia', 'Sofía Ruiz', '$ 10.000,50'],
    ],
  );

  // a refused amount says why, and nothing is taken
  await clickButton(app, '+ Cobro sin turno');
  await fill(app, 'Importe ($)', '10.000,505');
  await pressIn('.payment-form .method-buttons', 'Efectivo');
  await fill(app, 'Qué se cobra', 'Algo');
  await pressIn('.payment-form', 'Cobrar');
  await app.waitForText('El importe no es válido: escribilo como 3.000 o 3.000,50.');
  await pressIn('.payment-form', 'Cancelar');
  assert.equal((stored('payments')).length, 2);

  // the transfer was a mistake: voided, it stays listed with who and why, out of the total
  await app.page.evaluate(() => [...document.querySelectorAll('.cash-payments tbody tr')][1].querySelector('.row-actions button').click());
  await app.waitForText('Anular cobro');
  await app.page.type('#qv-prompt-form input[type=text]', 'Se cargó dos veces');
  await pressIn('.modal', 'Anular cobro');
  await app.page.waitForFunction(() => document.querySelector('.cash-big')?.textContent === '$ 3.000', { timeout: 15_000 });
  rows = await paymentRows();
  assert.equal(rows[1].voided, true);
  assert.match(rows[1].cells[1], /Anulado \d\d:\d\d por Sofía Ruiz: Se cargó dos veces/);
  assert.match(await app.text('.cash-summary'), /Anulados: 1 cobro por \$ 10\.000,50, fuera del total\./);

  // the drawer holds $ 2.900: the close keeps the $ 100 missing
  await fill(app, 'Efectivo contado ($)', '2.900');
  await pressIn('.cash-close', 'Cerrar la caja');
  await app.page.waitForSelector('.cash-closed', { timeout: 15_000 });
  assert.match(await app.text('.cash-closed'), /^Cerrada a las \d\d:\d\d: contaste \$ 2\.900 · esperado \$ 3\.000 · faltan \$ 100$/);
  const [close] = stored('cashCloses');
  assert.deepEqual([close.data.countedCents, close.data.expectedCents, close.data.differenceCents], [290000, 300000, -10000]);
  // once closed, the front desk voids no more of that day's payments
  assert.equal(await app.page.$$eval('.cash-payments .row-actions button', (buttons) => buttons.length), 0);
  await screenshots(app, 'cash-desk');

  await clickButton(app, '🖨 Imprimir');
  await waitForFile(pdf);
  mkdirSync(artifactsDir, { recursive: true });
  execFileSync('pdftoppm', ['-png', '-r', '80', '-f', '1', '-l', '1', '-singlefile', pdf, join(artifactsDir, 'cash-desk-sheet')]);
  const text = execFileSync('pdftotext', ['-layout', pdf, '-'], { encoding: 'utf8' });
  assert.match(text, /Caja del día/);
  assert.match(text, /Caja de Sofía Ruiz/);
  assert.match(text, /Total\s+1 cobro\s+\$ 3\.000/);
  assert.match(text, /ANULADO: Se cargó dos/);
  assert.match(text, /Entregó:/);
  await signOut(app);
});

test('Administración sees everyone\'s cash, with each person\'s close', async () => {
  await signInTo(app, OWNER);
  await openCash();
  assert.equal(await app.text('.cash-big'), '$ 3.000');
  const persons = await app.page.evaluate(() => {
    const block = [...document.querySelectorAll('.report-block')].find((each) => each.querySelector('h3').textContent === 'Por persona');
    return [...block.querySelectorAll('tbody tr')].map((row) => [...row.cells].map((cell) => cell.innerText.trim()));
  });
  assert.equal(persons.length, 1);
  assert.deepEqual(persons[0].slice(0, 4), ['Sofía Ruiz', '1', '$ 3.000', '$ 3.000']);
  assert.match(persons[0][4], /contaste \$ 2\.900 · esperado \$ 3\.000 · faltan \$ 100/);
  // Administración voids any payment, also of a closed cash
  assert.equal(await app.page.$$eval('.cash-payments .row-actions button', (buttons) => buttons.length), 1);
  assert.match(await app.text('.cash-close'), /Efectivo esperado: \$ 0/);
  await screenshots(app, 'cash-desk-admin');
  await signOut(app);
});
