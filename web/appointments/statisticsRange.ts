// The periods "Estadísticas" offers at a press, from the practice's today: this month so far,
// the previous month, this year so far and the last twelve months (from the first day of the
// month eleven months back). Pure functions.

import { todayInPractice } from '../ui/practiceTime';

export interface Range {
  from: string;
  to: string;
}

const pad = (n: number) => String(n).padStart(2, '0');

function monthStart(year: number, month: number): string {
  const y = year + Math.floor((month - 1) / 12);
  const m = ((((month - 1) % 12) + 12) % 12) + 1;
  return `${String(y).padStart(4, '0')}-${pad(m)}-01`;
}

function lastDay(year: number, month: number): string {
  const days = new Date(Date.UTC(year, month, 0)).getUTCDate();
  return `${String(year).padStart(4, '0')}-${pad(month)}-${pad(days)}`;
}

export type RangeKey = 'thisMonth' | 'lastMonth' | 'thisYear' | 'twelveMonths';

export const RANGE_CHOICES: readonly { key: RangeKey; label: string }[] = [
  { key: 'thisMonth', label: 'Este mes' },
  { key: 'lastMonth', label: 'Mes anterior' },
  { key: 'thisYear', label: 'Este año' },
  { key: 'twelveMonths', label: 'Últimos 12 meses' },
];

export function rangeOf(key: RangeKey, now: number = Date.now()): Range {
  const today = todayInPractice(now);
  const [year, month] = today.split('-').map(Number) as [number, number];
  switch (key) {
    case 'thisMonth':
      return { from: monthStart(year, month), to: today };
    case 'lastMonth': {
      const from = monthStart(year, month - 1);
      const [y, m] = from.split('-').map(Number) as [number, number];
      return { from, to: lastDay(y, m) };
    }
    case 'thisYear':
      return { from: `${String(year).padStart(4, '0')}-01-01`, to: today };
    case 'twelveMonths':
      return { from: monthStart(year, month - 11), to: today };
  }
}

/** Which offered period `range` is, if any. */
export function rangeKeyOf(range: Range, now: number = Date.now()): RangeKey | null {
  return RANGE_CHOICES.find(({ key }) => {
    const offered = rangeOf(key, now);
    return offered.from === range.from && offered.to === range.to;
  })?.key ?? null;
}
