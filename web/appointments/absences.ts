// How the absences and extra hours screen writes an entry's dates and hours: "del 2 al 15 de
// enero", "lunes 2 de marzo", "todo el día", "de 09:00 a 12:00". Pure functions.

const monthName = new Intl.DateTimeFormat('es-AR', { month: 'long', timeZone: 'UTC' });

function parts(iso: string): { year: number; month: number; day: number; noon: Date } {
  const [year, month, day] = iso.split('-').map(Number) as [number, number, number];
  return { year, month, day, noon: new Date(Date.UTC(year, month - 1, day, 12)) };
}

/** "del 2 al 15 de enero", "del 28 de febrero al 3 de marzo", "del 28 de diciembre de 2026 al 4 de enero de 2027"; one day: "lunes 2 de marzo". */
export function rangeText(from: string, to: string, oneDay: (iso: string) => string): string {
  if (from === to) return oneDay(from);
  const a = parts(from);
  const b = parts(to);
  const month = (date: Date) => monthName.format(date);
  if (a.year !== b.year) return `del ${a.day} de ${month(a.noon)} de ${a.year} al ${b.day} de ${month(b.noon)} de ${b.year}`;
  if (a.month !== b.month) return `del ${a.day} de ${month(a.noon)} al ${b.day} de ${month(b.noon)}`;
  return `del ${a.day} al ${b.day} de ${month(b.noon)}`;
}

/** "todo el día" without hours, else "de 09:00 a 12:00". */
export function hoursText(fromTime: string | null, toTime: string | null): string {
  return fromTime && toTime ? `de ${fromTime} a ${toTime}` : 'todo el día';
}
