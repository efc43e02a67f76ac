import { expect, test } from 'vitest';

import { monthText, stepMonth, typedMonth } from './MonthField';

test('a month is read as the practice writes it, and nothing half typed', () => {
  const cases: [string, string | null][] = [
    ['01/2027', '2027-01'],
    ['1/2027', '2027-01'],
    ['012027', '2027-01'],
    ['12-2027', '2027-12'],
    [' 2 / 2028 ', '2028-02'],
    ['01/202', null],
    ['0', null],
    ['13/2027', null],
    ['00/2027', null],
    ['01/0002', null],
    ['enero 2027', null],
  ];
  for (const [typed, month] of cases) expect(typedMonth(typed), typed).toBe(month);
});

test('months step across years and are shown as MM/AAAA', () => {
  expect(stepMonth('2026-12', 1)).toBe('2027-01');
  expect(stepMonth('2027-01', -1)).toBe('2026-12');
  expect(monthText('2027-01')).toBe('01/2027');
});
