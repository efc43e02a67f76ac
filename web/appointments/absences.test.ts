import { describe, expect, it } from 'vitest';

import { hoursText, rangeText } from './absences';

describe("an absence's dates and hours in words", () => {
  const day = (iso: string) => `el ${iso}`;
  it.each([
    ['2027-01-02', '2027-01-15', 'del 2 al 15 de enero'],
    ['2027-02-26', '2027-03-03', 'del 26 de febrero al 3 de marzo'],
    ['2026-12-28', '2027-01-04', 'del 28 de diciembre de 2026 al 4 de enero de 2027'],
    ['2027-03-01', '2027-03-01', 'el 2027-03-01'],
  ])('%s to %s: %s', (from, to, text) => {
    expect(rangeText(from, to, day)).toBe(text);
  });

  it('says the whole day without hours', () => {
    expect(hoursText(null, null)).toBe('todo el día');
    expect(hoursText('09:00', '12:00')).toBe('de 09:00 a 12:00');
  });
});
