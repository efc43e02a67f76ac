import { describe, expect, it } from 'vitest';

import { blockFoot, money, monthHeading, previousMonth, suggestedReportName, visitCount } from './insurerReport';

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
