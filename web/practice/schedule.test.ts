import { describe, expect, test } from 'vitest';

import type { ScheduleRuleRecord } from '../store';
import { newScheduleRule, summarizeSchedule } from './schedule';

const rule = (weekday: number, start: string, end: string, validFrom = '2026-03-01'): ScheduleRuleRecord => ({
  weekday,
  start,
  end,
  slotMin: 15,
  maxOverbooks: 1,
  validFrom,
});

describe('summarizeSchedule', () => {
  test.each([
    [[], 'Sin horarios'],
    [
      [rule(3, '09:00', '13:00'), rule(1, '15:00', '19:00'), rule(1, '09:00', '13:00')],
      'Lun 09:00–13:00, 15:00–19:00 · Mié 09:00–13:00',
    ],
    // past and future rules show alike; Sunday first, Saturday last
    [
      [rule(6, '08:00', '12:00', '2030-01-01'), rule(0, '10:00', '24:00', '2001-01-01')],
      'Dom 10:00–24:00 · Sáb 08:00–12:00',
    ],
  ])('%j gives %s', (rules, text) => {
    expect(summarizeSchedule(rules)).toBe(text);
  });

  test('a missing schedule reads as none', () => {
    expect(summarizeSchedule(undefined)).toBe('Sin horarios');
  });
});

describe('newScheduleRule', () => {
  test("starts on Monday, then on the last line's weekday, with the usual hours and today", () => {
    expect(newScheduleRule([], '2026-03-07')).toEqual({
      weekday: 1,
      start: '08:00',
      end: '12:00',
      slotMin: 15,
      room: '',
      maxOverbooks: 1,
      validFrom: '2026-03-07',
    });
    expect(newScheduleRule([rule(5, '09:00', '13:00'), rule(4, '09:00', '13:00')], 'x').weekday).toBe(4);
  });
});
