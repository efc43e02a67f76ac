// The tour button is offered during a person's first 30 days on this computer. The period starts
// the first time the frame offers a tour to them and is kept per person in local storage, so
// each person sharing the computer has their own.

import type { Prefs } from '../ui/prefs';

export const TOUR_PERIOD_MS = 30 * 86_400_000;

export function tourPrefKey(uid: string): string {
  return `qv-tour-pref:${uid}`;
}

/**
 * Whether the tour button is offered to `uid` at `now`, starting the period when it has not
 * started. A storage that cannot be read or written reads as "not started" every time, so the
 * button is then always offered; so is it when the stored moment is unreadable, which starts
 * the period again rather than hide the button for good.
 */
export function tourPeriodOpen(prefs: Prefs, uid: string, now: Date): boolean {
  const key = tourPrefKey(uid);
  const stored = prefs.get(key);
  const start = stored === null ? Number.NaN : Date.parse(stored);
  if (Number.isNaN(start)) {
    prefs.set(key, now.toISOString());
    return true;
  }
  return now.getTime() - start < TOUR_PERIOD_MS;
}
