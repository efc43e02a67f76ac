import { describe, expect, it } from 'vitest';

import type { Prefs } from '../ui/prefs';
import { tourPeriodOpen, tourPrefKey } from './tourPeriod';

const DAY = 86_400_000;
const NOW = new Date('2026-03-02T12:00:00.000Z');

function memoryPrefs(initial: Record<string, string> = {}): Prefs & { values: Record<string, string> } {
  const values = { ...initial };
  return {
    values,
    get: (key) => values[key] ?? null,
    set: (key, value) => {
      if (value === null || value === undefined) delete values[key];
      else values[key] = value;
    },
  };
}

// What localPrefs gives when the storage throws: nothing read, nothing kept.
const brokenPrefs: Prefs = { get: () => null, set: () => undefined };

describe('tourPeriodOpen', () => {
  it('starts the period at the first offer and stores the moment as ISO text', () => {
    const prefs = memoryPrefs();
    expect(tourPeriodOpen(prefs, 'ana', NOW)).toBe(true);
    expect(prefs.values).toEqual({ 'qv-tour-pref:ana': '2026-03-02T12:00:00.000Z' });
  });

  it.each([
    ['the same moment', 0, true],
    ['29 days later', 29 * DAY, true],
    ['one millisecond short of 30 days', 30 * DAY - 1, true],
    ['30 days later', 30 * DAY, false],
    ['a year later', 365 * DAY, false],
  ])('offers the button %s: %s', (_name, elapsed, offered) => {
    const prefs = memoryPrefs({ [tourPrefKey('ana')]: NOW.toISOString() });
    expect(tourPeriodOpen(prefs, 'ana', new Date(NOW.getTime() + elapsed))).toBe(offered);
    expect(prefs.values[tourPrefKey('ana')]).toBe(NOW.toISOString());
  });

  it("keeps each person's period apart", () => {
    const prefs = memoryPrefs({ [tourPrefKey('ana')]: new Date(NOW.getTime() - 40 * DAY).toISOString() });
    expect(tourPeriodOpen(prefs, 'ana', NOW)).toBe(false);
    expect(tourPeriodOpen(prefs, 'beto', NOW)).toBe(true);
  });

  it('always offers the button when the storage fails', () => {
    for (let day = 0; day < 90; day += 15) {
      expect(tourPeriodOpen(brokenPrefs, 'ana', new Date(NOW.getTime() + day * DAY))).toBe(true);
    }
  });

  it('starts again over an unreadable stored moment', () => {
    const prefs = memoryPrefs({ [tourPrefKey('ana')]: 'ayer' });
    expect(tourPeriodOpen(prefs, 'ana', NOW)).toBe(true);
    expect(prefs.values[tourPrefKey('ana')]).toBe(NOW.toISOString());
  });
});
