import { describe, expect, it } from 'vitest';

import { gapLines, missingLine } from './coverage';
import {
  blockFoot,
  coverageColumns,
  money,
  monthHeading,
  pageTitle,
  previousMonth,
  ROWS_PER_PAGE,
  sheetPages,
  SIGNED_ROWS_PER_PAGE,
  suggestedReportName,
  visitCount,
} from './insurerReport';

describe('insurer report texts', () => {
  it('offers the month before the practice-zone today', () => {
    const cases: [string, string][] = [
      ['2026-03-15T12:00:00Z', '2026-02'],
      ['2026-01-10T12:00:00Z', '2025-12'],
      // 01:00 UTC on April 1st is still March 31st in Buenos Aires
      ['2026-04-01T01:00:00Z', '2026-02'],
      ['2026-04-01T03:00:00Z', '2026-03'],
    ];
    for (const [now, month] of cases) expect(previousMonth(Date.parse(now)), now).toBe(month);
  });

  it('writes money, counts and names as people here do', () => {
    expect(money(12500)).toBe('$ 12.500');
    expect(money(1234.5)).toBe('$ 1.234,5');
    expect(money(null)).toBe('');
    expect(visitCount(1)).toBe('1 prestación');
    expect(visitCount(0)).toBe('0 prestaciones');
    expect(blockFoot({ visits: 3, copay: 4500 })).toBe('3 prestaciones · Copagos $ 4.500');
    expect(suggestedReportName('2026-03')).toBe('Prestaciones-2026-03.csv');
    expect(monthHeading({ monthLabel: 'marzo de 2026' })).toBe('Marzo de 2026');
  });
});

describe('the month close on paper', () => {
  const row = (n: number) => ({
    id: `v${n}`,
    date: '02/03/2026',
    time: '09:00',
    patient: `Paciente ${n}`,
    dni: '30111222',
    plan: '',
    memberNumber: '1',
    type: '',
    professional: 'Gómez, Laura',
    status: 'Atendido',
    copay: null,
    orderNumber: '',
    token: '',
    authorization: '',
    missing: [],
  });
  const block = (name: string, rows: number, signature: boolean) => ({
    insurerId: name.toLowerCase(),
    name,
    visits: rows,
    copay: 0,
    needs: { memberNumber: true, order: signature, token: false, authorization: false, signature },
    gaps: { memberNumber: 0, order: 0, token: 0, authorization: 0, incomplete: 0 },
    rows: Array.from({ length: rows }, (_, n) => row(n)),
  });

  it('cuts each insurer into pages of its own, each naming the insurer and the page', () => {
    const pages = sheetPages({
      month: '2026-03',
      monthLabel: 'marzo de 2026',
      professionalId: null,
      includeAbsent: false,
      ownOnly: false,
      visits: 0,
      copay: 0,
      incomplete: 0,
      insurers: [block('OSDE', ROWS_PER_PAGE * 2 + 1, false), block('PAMI', SIGNED_ROWS_PER_PAGE, true), block('IOMA', 0, false)],
    });
    expect(pages.map(pageTitle)).toEqual([
      'OSDE — hoja 1 de 3',
      'OSDE — hoja 2 de 3',
      'OSDE — hoja 3 de 3',
      'PAMI — hoja 1 de 1',
      'IOMA — hoja 1 de 1',
    ]);
    expect(pages.map((page) => page.rows.length)).toEqual([ROWS_PER_PAGE, ROWS_PER_PAGE, 1, SIGNED_ROWS_PER_PAGE, 0]);
    expect(pages[2]?.rows[0]?.id).toBe(`v${ROWS_PER_PAGE * 2}`);
  });

  it('shows the coverage columns the insurer needs or a visit holds', () => {
    const pami = block('PAMI', 2, true);
    expect(coverageColumns(pami)).toEqual(['orderNumber']);
    const osde = block('OSDE', 2, false);
    osde.rows[1] = { ...row(1), token: '123456' };
    expect(coverageColumns(osde)).toEqual(['token']);
  });

  it('words what each insurer still lacks', () => {
    expect(gapLines({ gaps: { memberNumber: 0, order: 3, token: 1, authorization: 0, incomplete: 3 } })).toEqual([
      '3 prestaciones sin orden',
      '1 prestación sin token',
    ]);
    expect(missingLine(['order', 'token', 'authorization'])).toBe('Falta: orden, token y autorización');
    expect(missingLine(['memberNumber'])).toBe('Falta: N.º de afiliado');
    expect(missingLine([])).toBe('');
  });
});
