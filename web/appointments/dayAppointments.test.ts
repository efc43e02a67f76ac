import { expect, test } from 'vitest';

import { slotDates, slotFor } from './dayAppointments';
import { addDays } from '../ui/practiceTime';

test.each(['2026-03-02', '2026-12-31', '1969-12-31', '2024-02-28'])(
  'from %s, one day forward or back keeps two bindings and finds the new day already watched',
  (date) => {
    const before = slotDates(date);
    expect([...before].sort()).toEqual([addDays(date, -1), date, addDays(date, 1)]);
    expect(before[slotFor(date)]).toBe(date);
    for (const step of [1, -1]) {
      const next = addDays(date, step);
      const after = slotDates(next);
      expect(after[slotFor(next)]).toBe(next);
      expect(before[slotFor(next)]).toBe(next);
      expect(after.filter((day, slot) => before[slot] === day)).toHaveLength(2);
    }
  },
);
