import { describe, expect, test } from 'vitest';

import {
  addDays,
  clockMinutes,
  clockText,
  dayHeading,
  endMinuteOfDay,
  isIsoDate,
  minuteOfDay,
  minutesClock,
  practiceDate,
  weekdayOf,
  zonedIso,
} from './practiceTime';

// 2026-03-02 09:00 in Buenos Aires (UTC−3) is 12:00 UTC.
const MONDAY_NINE = Date.UTC(2026, 2, 2, 12, 0);

describe('the day heading', () => {
  test.each([
    ['2026-03-02', 'Lunes 2 de marzo'],
    ['2026-03-04', 'Miércoles 4 de marzo'],
    ['2026-11-14', 'Sábado 14 de noviembre'],
    ['2027-01-01', 'Viernes 1 de enero'],
    ['2024-02-29', 'Jueves 29 de febrero'],
  ])('%s reads %j', (iso, heading) => {
    expect(dayHeading(iso)).toBe(heading);
  });
});

describe('instants in the practice zone, whatever the computer’s zone', () => {
  test.each([
    [MONDAY_NINE, '2026-03-02', '09:00', 540],
    [Date.UTC(2026, 2, 3, 2, 59), '2026-03-02', '23:59', 1439],
    [Date.UTC(2026, 2, 3, 3, 0), '2026-03-03', '00:00', 0],
    [Date.UTC(2026, 11, 31, 23, 30), '2026-12-31', '20:30', 1230],
  ])('%d is %s at %s (minute %d)', (millis, date, clock, minute) => {
    expect(practiceDate(millis)).toBe(date);
    expect(clockText(millis)).toBe(clock);
    expect(minuteOfDay(millis)).toBe(minute);
  });

  test('an end on the next midnight counts as minute 1440; other ends as their minute', () => {
    const midnight = Date.UTC(2026, 2, 3, 3, 0);
    expect(endMinuteOfDay(midnight - 15 * 60_000, midnight)).toBe(1440);
    expect(endMinuteOfDay(MONDAY_NINE, MONDAY_NINE + 20 * 60_000)).toBe(560);
  });
});

// The same instants straight from the formatter, to hold the kept offsets against.
const reference = new Intl.DateTimeFormat('en-US', {
  timeZone: 'America/Argentina/Buenos_Aires',
  year: 'numeric',
  month: '2-digit',
  day: '2-digit',
  hour: '2-digit',
  minute: '2-digit',
  hourCycle: 'h23',
});

function referenceWall(millis: number): { date: string; clock: string } {
  const part = (type: string) =>
    reference.formatToParts(new Date(millis)).find((each) => each.type === type)?.value ?? '';
  const hour = part('hour') === '24' ? '00' : part('hour');
  return { date: `${part('year')}-${part('month')}-${part('day')}`, clock: `${hour}:${part('minute')}` };
}

describe('instants across the zone’s changes of offset', () => {
  // Summer time began and ended at midnight in 2007–2009; in 1920 the old local mean time
  // (−4:16:48) gave way to −4 in the middle of a UTC hour.
  test.each([
    ['summer time begins', Date.UTC(2007, 11, 30, 1), 60_000],
    ['summer time ends', Date.UTC(2008, 2, 16, 0), 60_000],
    ['summer time begins again', Date.UTC(2008, 9, 19, 1), 60_000],
    ['summer time ends again', Date.UTC(2009, 2, 15, 0), 60_000],
    ['the mean time gives way to −4', Date.UTC(1920, 4, 1, 2), 37_000],
  ])('%s: every instant reads as the formatter writes it', (_, from, step) => {
    const wrong: string[] = [];
    // the hours are swept twice: first unknown, then kept
    for (const round of [1, 2]) {
      for (let millis = from; millis < from + 5 * 3_600_000; millis += step) {
        const expected = referenceWall(millis);
        const clock = clockText(millis);
        const date = practiceDate(millis);
        if (clock !== expected.clock || date !== expected.date) {
          wrong.push(`${round}: ${new Date(millis).toISOString()} ${date} ${clock} ≠ ${expected.date} ${expected.clock}`);
        }
      }
    }
    expect(wrong).toEqual([]);
  });

  test('instants spread over two centuries read as the formatter writes them', () => {
    let seed = 20261214;
    const next = () => (seed = (seed * 1_103_515_245 + 12_345) % 2_147_483_648) / 2_147_483_648;
    const from = Date.UTC(1900, 0, 1);
    const to = Date.UTC(2100, 0, 1);
    for (let count = 0; count < 2000; count += 1) {
      const millis = Math.floor(from + next() * (to - from));
      const expected = referenceWall(millis);
      expect(`${practiceDate(millis)} ${clockText(millis)}`).toBe(`${expected.date} ${expected.clock}`);
    }
  });
});

describe('clock texts and minutes', () => {
  test.each([
    ['00:00', 0],
    ['09:30', 570],
    ['23:55', 1435],
    ['24:00', 1440],
    ['24:05', Number.NaN],
    ['9:30', Number.NaN],
    ['12:60', Number.NaN],
  ])('%j is minute %d', (text, minutes) => {
    expect(clockMinutes(text)).toBe(minutes);
  });

  test.each([
    [0, '00:00'],
    [510, '08:30'],
    [1440, '24:00'],
  ])('minute %d reads %j', (minutes, text) => {
    expect(minutesClock(minutes)).toBe(text);
  });
});

describe('calendar dates', () => {
  test.each([
    ['2026-03-02', 1, '2026-03-03'],
    ['2026-02-28', 1, '2026-03-01'],
    ['2024-02-28', 1, '2024-02-29'],
    ['2026-01-01', -1, '2025-12-31'],
    ['2026-03-02', 7, '2026-03-09'],
  ])('%s plus %d days is %s', (iso, days, next) => {
    expect(addDays(iso, days)).toBe(next);
  });

  test.each([
    ['2026-03-01', 0],
    ['2026-03-02', 1],
    ['2026-03-07', 6],
  ])('%s is weekday %d', (iso, weekday) => {
    expect(weekdayOf(iso)).toBe(weekday);
  });

  test.each([
    ['2026-03-02', true],
    ['2026-02-30', false],
    ['2026-3-2', false],
    ['', false],
  ])('%j is a date: %s', (text, valid) => {
    expect(isIsoDate(text)).toBe(valid);
  });
});

describe('a local time written with the zone’s offset', () => {
  test.each([
    ['2026-03-02', '09:00', '2026-03-02T09:00:00-03:00'],
    ['2026-07-15', '23:55', '2026-07-15T23:55:00-03:00'],
    ['2026-03-02', '', null],
    ['2026-03-02', '24:00', null],
    ['2026-02-30', '09:00', null],
  ])('%s at %j is %j', (iso, time, text) => {
    expect(zonedIso(iso, time)).toBe(text);
  });

  test('the text names the same instant', () => {
    expect(Date.parse(zonedIso('2026-03-02', '09:00')!)).toBe(MONDAY_NINE);
  });
});
