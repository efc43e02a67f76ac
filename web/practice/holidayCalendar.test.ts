import { describe, expect, it } from 'vitest';

import { bookedWarning, dayLine } from './holidayCalendar';

describe('holiday calendar texts', () => {
  it('writes the day with its weekday and month in Spanish', () => {
    expect(dayLine({ date: '2026-06-15', name: 'Paso a la Inmortalidad del General Güemes' })).toBe(
      'Lunes 15 de junio — Paso a la Inmortalidad del General Güemes',
    );
    expect(dayLine({ date: '2026-11-23', name: 'Día de la Soberanía Nacional' })).toBe(
      'Lunes 23 de noviembre — Día de la Soberanía Nacional',
    );
  });

  it.each([
    [0, false, null],
    [1, false, 'Hay 1 turno dado ese día'],
    [6, false, 'Hay 6 turnos dados ese día'],
    [6, true, null],
  ])('%i appointments, open %s', (booked, open, text) => {
    expect(bookedWarning({ booked, open })).toBe(text);
  });
});
