import { describe, expect, it } from 'vitest';

import { barParts, heatColor, heatHours, niceScale, percentText, shortMonth } from './charts';
import { rangeKeyOf, rangeOf } from './statisticsRange';

describe('the periods offered', () => {
  // 01:30 UTC on 1 March 2028 is still 29 February in Buenos Aires.
  const now = Date.parse('2028-03-01T01:30:00Z');

  it('reads the practice-zone today, across a year and a leap day', () => {
    expect(rangeOf('thisMonth', now)).toEqual({ from: '2028-02-01', to: '2028-02-29' });
    expect(rangeOf('lastMonth', now)).toEqual({ from: '2028-01-01', to: '2028-01-31' });
    expect(rangeOf('thisYear', now)).toEqual({ from: '2028-01-01', to: '2028-02-29' });
    expect(rangeOf('twelveMonths', now)).toEqual({ from: '2027-03-01', to: '2028-02-29' });
    const january = Date.parse('2027-01-15T12:00:00Z');
    expect(rangeOf('lastMonth', january)).toEqual({ from: '2026-12-01', to: '2026-12-31' });
    expect(rangeOf('twelveMonths', january)).toEqual({ from: '2026-02-01', to: '2027-01-15' });
  });

  it('knows a typed range that is one of them', () => {
    expect(rangeKeyOf({ from: '2028-01-01', to: '2028-01-31' }, now)).toBe('lastMonth');
    expect(rangeKeyOf({ from: '2028-01-02', to: '2028-01-31' }, now)).toBeNull();
  });
});

describe('the charts', () => {
  it('rounds the scale up with a few ticks', () => {
    expect(niceScale(0)).toEqual({ top: 1, ticks: [0, 1] });
    expect(niceScale(7)).toEqual({ top: 8, ticks: [0, 2, 4, 6, 8] });
    expect(niceScale(230)).toEqual({ top: 300, ticks: [0, 100, 200, 300] });
    expect(niceScale(1234).top).toBe(1500);
  });

  it('stacks what became of the appointments and words them', () => {
    const row = {
      key: '2026-03',
      name: 'Marzo de 2026',
      given: 9,
      attended: 4,
      absent: 2,
      cancelledByPatient: 1,
      cancelledByPractice: 1,
      pending: 1,
      moved: 1,
      bookedMinutes: 80,
      workingMinutes: 480,
      occupancy: 1 / 6,
      absenceRate: 1 / 3,
    };
    expect(barParts(row).map((part) => part.value)).toEqual([4, 2, 2, 1]);
    expect(shortMonth('Marzo de 2026')).toBe('mar 26');
    expect(shortMonth('Septiembre de 2027')).toBe('sep 27');
    expect(percentText(1 / 3)).toBe('33,3 %');
    expect(percentText(null)).toBe('—');
  });

  it('colours absences from white to the danger colour and spans the hours between', () => {
    expect(heatColor(0)).toBe('rgb(255, 255, 255)');
    expect(heatColor(0.5)).toBe('rgb(180, 35, 24)');
    expect(heatColor(0.9)).toBe('rgb(180, 35, 24)');
    expect(heatHours([
      { weekday: 1, hour: 9, absent: 1, settled: 2 },
      { weekday: 2, hour: 12, absent: 0, settled: 1 },
    ])).toEqual([9, 10, 11, 12]);
  });
});
