// Dates and clock times of the appointment book, always in the practice's zone whatever the
// computer's own: ISO calendar dates ("2026-03-02"), "HH:mm" texts and minutes of the day.
// Pure functions over milliseconds; the formatters are built once, and the zone's offset is
// kept per hour once looked up.

export const PRACTICE_ZONE = 'America/Argentina/Buenos_Aires';

const MINUTE_MS = 60_000;
const DAY_MINUTES = 1440;

// Numeric parts only, so the locale never changes the digits or their order.
const wallFormat = new Intl.DateTimeFormat('en-US', {
  timeZone: PRACTICE_ZONE,
  year: 'numeric',
  month: '2-digit',
  day: '2-digit',
  hour: '2-digit',
  minute: '2-digit',
  second: '2-digit',
  hourCycle: 'h23',
});

interface WallClock {
  year: number;
  month: number;
  day: number;
  hour: number;
  minute: number;
  second: number;
}

function formattedWallClock(millis: number): WallClock {
  const wall: WallClock = { year: 0, month: 0, day: 0, hour: 0, minute: 0, second: 0 };
  for (const part of wallFormat.formatToParts(new Date(millis))) {
    if (part.type in wall) wall[part.type as keyof WallClock] = Number(part.value);
  }
  // some engines still write midnight as hour 24 of the previous day's numbering
  if (wall.hour === 24) wall.hour = 0;
  return wall;
}

const HOUR_MS = 3_600_000;

// How far the practice's wall clock is ahead of UTC at `millis` (negative west of Greenwich), in
// whole seconds, as the formatter tells it.
function formattedOffset(millis: number): number {
  const wall = formattedWallClock(millis);
  const wallAsUtc = new Date(0);
  wallAsUtc.setUTCFullYear(wall.year, wall.month - 1, wall.day);
  wallAsUtc.setUTCHours(wall.hour, wall.minute, wall.second, 0);
  return wallAsUtc.getTime() - Math.floor(millis / 1000) * 1000;
}

// Formatting an instant takes microseconds, and a full day on the agenda asks for hundreds of
// them (each card's times, its tooltip, the day's sheet). So the offset is looked up once per
// UTC hour and kept: an hour whose first and last millisecond share an offset has it throughout
// (zones change their offset at most once in an hour), and an hour holding a change of offset
// is formatted instant by instant. Bounded, so a page left open for months keeps few entries.
const MAX_KEPT_HOURS = 4096;
const hourOffsets = new Map<number, number | null>();

function zoneOffsetMillis(millis: number): number {
  const hour = Math.floor(millis / HOUR_MS);
  let offset = hourOffsets.get(hour);
  if (offset === undefined) {
    const first = formattedOffset(hour * HOUR_MS);
    offset = first === formattedOffset(hour * HOUR_MS + HOUR_MS - 1) ? first : null;
    if (hourOffsets.size >= MAX_KEPT_HOURS) hourOffsets.clear();
    hourOffsets.set(hour, offset);
  }
  return offset ?? formattedOffset(millis);
}

function wallClock(millis: number): WallClock {
  const shifted = new Date(millis + zoneOffsetMillis(millis));
  return {
    year: shifted.getUTCFullYear(),
    month: shifted.getUTCMonth() + 1,
    day: shifted.getUTCDate(),
    hour: shifted.getUTCHours(),
    minute: shifted.getUTCMinutes(),
    second: shifted.getUTCSeconds(),
  };
}

const two = (n: number) => String(n).padStart(2, '0');

function isoOf(year: number, month: number, day: number): string {
  return `${String(year).padStart(4, '0')}-${two(month)}-${two(day)}`;
}

/** The ISO date of an instant in the practice zone. */
export function practiceDate(millis: number): string {
  const wall = wallClock(millis);
  return isoOf(wall.year, wall.month, wall.day);
}

/** Today's ISO date in the practice zone. */
export function todayInPractice(now: number = Date.now()): string {
  return practiceDate(now);
}

/** Hour × 60 + minute of an instant in the practice zone. */
export function minuteOfDay(millis: number): number {
  const wall = wallClock(millis);
  return wall.hour * 60 + wall.minute;
}

/** An end's minute of the day seen from its start: an end on a later midnight counts as 1440. */
export function endMinuteOfDay(startMillis: number, endMillis: number): number {
  const minute = minuteOfDay(endMillis);
  if (minute === 0 && endMillis > startMillis && practiceDate(endMillis) !== practiceDate(startMillis)) {
    return DAY_MINUTES;
  }
  return minute;
}

/** "HH:mm" of an instant in the practice zone. */
export function clockText(millis: number): string {
  const wall = wallClock(millis);
  return `${two(wall.hour)}:${two(wall.minute)}`;
}

/** "HH:mm" to minutes of the day ("24:00" is 1440); NaN for anything else. */
export function clockMinutes(text: string): number {
  const match = /^(\d{2}):(\d{2})$/.exec(text);
  if (!match) return Number.NaN;
  const hours = Number(match[1]);
  const minutes = Number(match[2]);
  if (minutes > 59 || hours > 24 || (hours === 24 && minutes > 0)) return Number.NaN;
  return hours * 60 + minutes;
}

/** Minutes of the day to "HH:mm", two digits each (1440 is "24:00"). */
export function minutesClock(minutes: number): string {
  return `${two(Math.floor(minutes / 60))}:${two(minutes % 60)}`;
}

function parseIsoDate(iso: string): { year: number; month: number; day: number } | null {
  const match = /^(\d{4})-(\d{2})-(\d{2})$/.exec(iso);
  if (!match) return null;
  const year = Number(match[1]);
  const month = Number(match[2]);
  const day = Number(match[3]);
  const probe = new Date(Date.UTC(year, month - 1, day));
  if (probe.getUTCFullYear() !== year || probe.getUTCMonth() !== month - 1 || probe.getUTCDate() !== day) {
    return null;
  }
  return { year, month, day };
}

export function isIsoDate(text: string): boolean {
  return parseIsoDate(text) !== null;
}

// Calendar arithmetic happens at noon UTC of the date, far from any day boundary.
function calendarNoon(iso: string): Date {
  const parts = parseIsoDate(iso);
  if (!parts) throw new RangeError(`Fecha inválida: ${iso}`);
  return new Date(Date.UTC(parts.year, parts.month - 1, parts.day, 12));
}

/** The ISO date `days` calendar days after `iso` (before, for a negative count). */
export function addDays(iso: string, days: number): string {
  const noon = calendarNoon(iso);
  noon.setUTCDate(noon.getUTCDate() + days);
  return isoOf(noon.getUTCFullYear(), noon.getUTCMonth() + 1, noon.getUTCDate());
}

/** Sunday = 0 … Saturday = 6. */
export function weekdayOf(iso: string): number {
  return calendarNoon(iso).getUTCDay();
}

const weekdayName = new Intl.DateTimeFormat('es-AR', { weekday: 'long', timeZone: 'UTC' });
const monthName = new Intl.DateTimeFormat('es-AR', { month: 'long', timeZone: 'UTC' });

/** The day's heading, "cccc d 'de' LLLL" with a capital: "Lunes 2 de marzo". */
export function dayHeading(iso: string): string {
  const noon = calendarNoon(iso);
  const text = `${weekdayName.format(noon)} ${noon.getUTCDate()} de ${monthName.format(noon)}`;
  return text.charAt(0).toLocaleUpperCase('es-AR') + text.slice(1);
}

function offsetText(offsetMinutes: number): string {
  const sign = offsetMinutes < 0 ? '-' : '+';
  const size = Math.abs(offsetMinutes);
  return `${sign}${two(Math.floor(size / 60))}:${two(size % 60)}`;
}

/**
 * The local time `hhmm` of the date `iso` in the practice zone, written in ISO 8601 with the
 * zone's offset ("2026-03-02T09:00:00-03:00"); null when either text is not valid.
 */
export function zonedIso(iso: string, hhmm: string): string | null {
  const parts = parseIsoDate(iso);
  const minutes = clockMinutes(hhmm);
  if (!parts || Number.isNaN(minutes) || minutes >= DAY_MINUTES) return null;
  const asIfUtc = Date.UTC(parts.year, parts.month - 1, parts.day, Math.floor(minutes / 60), minutes % 60);
  // instant = wall time − offset at that instant; asked twice so a change of offset near it settles
  let instant = asIfUtc;
  for (let round = 0; round < 2; round += 1) instant = asIfUtc - zoneOffsetMillis(instant);
  const offset = Math.round(zoneOffsetMillis(instant) / MINUTE_MS);
  return `${iso}T${minutesClock(minutes)}:00${offsetText(offset)}`;
}
