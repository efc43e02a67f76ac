// The texts of the "Feriados" sub-tab: each day's line and the warning about appointments
// already given on a day the practice does not work.

import { dayHeading } from '../ui/practiceTime';
import type { CalendarDay } from './contract.gen';

/** "Lunes 15 de junio — Paso a la Inmortalidad del General Güemes". */
export function dayLine(day: Pick<CalendarDay, 'date' | 'name'>): string {
  return `${dayHeading(day.date)} — ${day.name}`;
}

/** "Hay 6 turnos dados ese día"; nothing when none is given or the practice works that day. */
export function bookedWarning(day: Pick<CalendarDay, 'booked' | 'open'>): string | null {
  if (day.open || day.booked <= 0) return null;
  return day.booked === 1 ? 'Hay 1 turno dado ese día' : `Hay ${day.booked} turnos dados ese día`;
}
