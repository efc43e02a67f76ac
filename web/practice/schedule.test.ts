import { describe, expect, test } from 'vitest';

import type { ScheduleRuleRecord } from './contract.gen';
import { newScheduleRule, summarizeSchedule, TIMES_OF_DAY, timeChoices } from './schedule';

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
    // past and future rules show alike; the week runs Monday to Sunday
    [
      [rule(0, '10:00', '24:00', '2001-01-01'), rule(6, '08:00', '12:00', '2030-01-01'), rule(1, '08:00', '12:00')],
      'Lun 08:00–12:00 · Sáb 08:00–12:00 · Dom 10:00–24:00',
    ],
  ])('%j gives %s', (rules, text) => {
    expect(summarizeSchedule(rules)).toBe(text);
  });

  test('a missing schedule reads as none', () => {
    expect(summarizeSchedule(undefined)).toBe('Sin horarios');
  });
});

describe('newScheduleRule', () => {
  test('starts on Monday with the usual hours and today', () => {
    expect(newScheduleRule([], '2026-03-07')).toEqual({
      weekday: 1,
      start: '08:00',
      end: '12:00',
      slotMin: 15,
      room: '',
      maxOverbooks: 1,
      validFrom: '2026-03-07',
    });
  });

  test('copies the last line onto the next day of the week, so Monday to Friday is four presses', () => {
    let rules: ScheduleRuleRecord[] = [{ ...rule(1, '09:00', '13:00'), room: 'Consultorio 2', validTo: '2026-12-31' }];
    for (let press = 0; press < 4; press++) rules = [...rules, newScheduleRule(rules, 'x')];
    expect(rules.map((line) => line.weekday)).toEqual([1, 2, 3, 4, 5]);
    expect(rules[4]).toEqual({ ...rules[0], weekday: 5 });
    expect(newScheduleRule([rule(6, '08:00', '12:00')], 'x').weekday).toBe(0);
  });
});

describe('timeChoices', () => {
  test('every 5 minutes from midnight to the end of the day, "24:00" included', () => {
    expect(TIMES_OF_DAY).toHaveLength(289);
    expect(TIMES_OF_DAY.slice(0, 3)).toEqual(['00:00', '00:05', '00:10']);
    expect(TIMES_OF_DAY.slice(-2)).toEqual(['23:55', '24:00']);
    expect(timeChoices('09:30')).toBe(TIMES_OF_DAY);
  });

  test('a time stored off the 5-minute steps stays offered, in its place', () => {
    const choices = timeChoices('09:03');
    expect(choices).toHaveLength(290);
    expect(choices.slice(choices.indexOf('09:00'), choices.indexOf('09:00') + 3)).toEqual(['09:00', '09:03', '09:05']);
  });
});
