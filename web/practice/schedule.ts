// A professional's weekly working hours as the administration screens show and start them: the
// weekday names, the one-line summary of the list, and the line "+ Agregar franja" appends.
// Whether rules are right is the core's to say when the professional is saved.

import type { ScheduleRuleRecord } from './contract.gen';

/** By the stored weekday number: Sunday = 0 … Saturday = 6. */
export const WEEKDAY_NAMES = ['Domingo', 'Lunes', 'Martes', 'Miércoles', 'Jueves', 'Viernes', 'Sábado'] as const;

/** The weekdays as an Argentine week runs, Monday first and Sunday last. */
export const WEEK_ORDER = [1, 2, 3, 4, 5, 6, 0] as const;

const weekPosition = (weekday: unknown) => (Number(weekday) + 6) % 7;

/** The lengths "Turno cada" offers, in minutes. */
export const SLOT_CHOICES = [10, 15, 20, 30, 40, 45, 60] as const;

const two = (n: number) => String(n).padStart(2, '0');

/** Every time of day in steps of 5 minutes, from "00:00" to "24:00" (the end of the day). */
export const TIMES_OF_DAY: readonly string[] = Array.from(
  { length: 24 * 12 + 1 },
  (_, step) => `${two(Math.floor(step / 12))}:${two((step % 12) * 5)}`,
);

/** The times a line offers: every 5 minutes, and its own when that is not one of them. */
export function timeChoices(current: string): readonly string[] {
  if (TIMES_OF_DAY.includes(current)) return TIMES_OF_DAY;
  return [...TIMES_OF_DAY, current].sort();
}

function dayShort(weekday: unknown): string {
  const name = typeof weekday === 'number' ? WEEKDAY_NAMES[weekday] : undefined;
  return name ? name.slice(0, 3) : '?';
}

const textOf = (value: unknown): string => (typeof value === 'string' ? value : '');

/**
 * "Lun 09:00–13:00, 15:00–19:00 · Mié 09:00–13:00": the rules by weekday (Monday first) and
 * start, each day's ranges together. Validity dates play no part, so past and future rules show too.
 */
export function summarizeSchedule(rules: readonly Partial<ScheduleRuleRecord>[] | undefined): string {
  if (!rules || rules.length === 0) return 'Sin horarios';
  const sorted = [...rules].sort(
    (a, b) =>
      weekPosition(a.weekday) - weekPosition(b.weekday) ||
      (textOf(a.start) < textOf(b.start) ? -1 : textOf(a.start) > textOf(b.start) ? 1 : 0),
  );
  const groups: { weekday: unknown; ranges: string[] }[] = [];
  for (const rule of sorted) {
    const range = `${textOf(rule.start)}–${textOf(rule.end)}`;
    const last = groups[groups.length - 1];
    if (last && last.weekday === rule.weekday) last.ranges.push(range);
    else groups.push({ weekday: rule.weekday, ranges: [range] });
  }
  return groups.map((group) => `${dayShort(group.weekday)} ${group.ranges.join(', ')}`).join(' · ');
}

/**
 * The line "+ Agregar franja" appends: a copy of the last line on the next day of the week
 * (Monday to Friday is one line and four presses); Monday 08:00–12:00 from today for the first.
 */
export function newScheduleRule(rules: readonly ScheduleRuleRecord[], today: string): ScheduleRuleRecord {
  const last = rules[rules.length - 1];
  if (last) return { ...last, weekday: (Number(last.weekday) + 1) % 7 };
  return {
    weekday: 1,
    start: '08:00',
    end: '12:00',
    slotMin: 15,
    room: '',
    maxOverbooks: 1,
    validFrom: today,
  };
}
