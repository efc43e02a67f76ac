// Dates and clock times in the practice's zone for the end-to-end tests, whatever the zone of
// the machine running them: today's date there, a day's "HH:mm", days ahead, weekdays, and the
// instant of a wall-clock time. The same rules as the interface's practice clock.

export const ZONE = 'America/Argentina/Buenos_Aires';
export const MINUTE = 60_000;

const wallFormat = new Intl.DateTimeFormat('en-US', {
  timeZone: ZONE,
  year: 'numeric',
  month: '2-digit',
  day: '2-digit',
  hour: '2-digit',
  minute: '2-digit',
  second: '2-digit',
  hourCycle: 'h23',
});

function wall(millis) {
  const parts = Object.fromEntries(
    wallFormat.formatToParts(new Date(millis)).map((part) => [part.type, Number(part.value)]),
  );
  return { ...parts, hour: parts.hour % 24 };
}

/** A number as two digits: 7 is "07". */
export const two = (n) => String(n).padStart(2, '0');

export function practiceDate(millis = Date.now()) {
  const w = wall(millis);
  return `${w.year}-${two(w.month)}-${two(w.day)}`;
}

export function clockOf(millis) {
  const w = wall(millis);
  return `${two(w.hour)}:${two(w.minute)}`;
}

export function addDays(iso, days) {
  const noon = new Date(`${iso}T12:00:00Z`);
  noon.setUTCDate(noon.getUTCDate() + days);
  return noon.toISOString().slice(0, 10);
}

export function weekdayOf(iso) {
  return new Date(`${iso}T12:00:00Z`).getUTCDay();
}

/** The instant of `hhmm` on `iso` in the practice zone. */
export function zonedMillis(iso, hhmm) {
  const asUtc = Date.parse(`${iso}T${hhmm}:00Z`);
  let instant = asUtc;
  for (let round = 0; round < 2; round += 1) {
    const w = wall(instant);
    const offset = Date.UTC(w.year, w.month - 1, w.day, w.hour, w.minute, w.second) - instant;
    instant = asUtc - offset;
  }
  return instant;
}

/** The first date at least `from` days ahead whose weekday is one of `weekdays`. */
export function nextDateOn(weekdays, from = 7) {
  for (let days = from; ; days += 1) {
    const date = addDays(practiceDate(), days);
    if (weekdays.includes(weekdayOf(date))) return date;
  }
}

const dayTitleFormat = new Intl.DateTimeFormat('es-AR', { timeZone: 'UTC', weekday: 'long', day: 'numeric', month: 'long' });

/** A date as the screens title a day: "Viernes 1 de enero". */
export function dayTitle(iso) {
  const parts = dayTitleFormat.formatToParts(new Date(`${iso}T12:00:00Z`));
  const part = (type) => parts.find((p) => p.type === type).value;
  const weekday = part('weekday');
  return `${weekday[0].toUpperCase()}${weekday.slice(1)} ${part('day')} de ${part('month')}`;
}
