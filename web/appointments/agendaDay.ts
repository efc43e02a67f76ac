// What the agenda shows for one person on one day, derived from the session, the active
// professionals and the day's appointments: whose columns, which appointments, the figures, the
// waiting room's order and how long each patient has waited. Pure functions.

import type { Session } from '../ui/session';
import { ruleSpan, type Span } from './dayGeometry';
import { endMinuteOfDay, minuteOfDay, practiceDate as practiceDateOf, weekdayOf } from '../ui/practiceTime';
import { millisOf, rulesOf, textOf, type Appointment, type Professional } from './records';
import { isCancelled } from './status';

/** How far a person's agenda reaches, from their role, their link and the way of working. */
export interface AgendaReach {
  /** The one professional whose appointments are shown; null for every professional. */
  professionalId: string | null;
  /** A professional without a linked record sees the columns but no appointment. */
  noAppointments: boolean;
  /** The notices and the waiting room. */
  sidePanels: boolean;
  /** "+ Nuevo turno" and clicks on free space. */
  canBook: boolean;
}

type Reacher = Pick<Session, 'role' | 'professionalId' | 'solo'>;

export function agendaReach(session: Reacher, sortedActive: readonly Professional[]): AgendaReach {
  const link = session.professionalId ?? null;
  const isProfessional = session.role === 'MEDICO';
  let professionalId: string | null = null;
  if (isProfessional) professionalId = link;
  else if (session.solo) professionalId = link ?? sortedActive[0]?.id ?? null;
  return {
    professionalId,
    noAppointments: isProfessional && link === null,
    sidePanels: !isProfessional || session.solo,
    canBook: !isProfessional || link !== null,
  };
}

const nameOrder = new Intl.Collator('es-AR', { sensitivity: 'base' });

/** Active professionals in last-name order (first name, then id, break ties). */
export function sortProfessionals(professionals: readonly Professional[]): Professional[] {
  return [...professionals].sort(
    (a, b) =>
      nameOrder.compare(a.lastName ?? '', b.lastName ?? '') ||
      nameOrder.compare(a.firstName ?? '', b.firstName ?? '') ||
      (a.id < b.id ? -1 : a.id > b.id ? 1 : 0),
  );
}

export function agendaColumns(sortedActive: readonly Professional[], reach: AgendaReach): Professional[] {
  if (reach.professionalId === null) return [...sortedActive];
  return sortedActive.filter((professional) => professional.id === reach.professionalId);
}

/** The appointments drawn on the grid: all but the cancelled ones unless asked for. */
export function shownAppointments(day: readonly Appointment[], showCancelled: boolean): Appointment[] {
  return showCancelled ? [...day] : day.filter((appointment) => !isCancelled(appointment.status ?? ''));
}

export interface DayFigures {
  booked: number;
  waiting: number;
  attended: number;
  absent: number;
}

/** Counted over the whole day, whatever "Ver cancelados" shows. */
export function dayFigures(day: readonly Appointment[]): DayFigures {
  const figures: DayFigures = { booked: 0, waiting: 0, attended: 0, absent: 0 };
  for (const { status = '' } of day) {
    if (!isCancelled(status)) figures.booked += 1;
    if (status === 'EN_SALA') figures.waiting += 1;
    else if (status === 'ATENDIDO') figures.attended += 1;
    else if (status === 'AUSENTE') figures.absent += 1;
  }
  return figures;
}

/** The minutes an appointment takes on its day; null when its times are not readable. */
export function appointmentSpan(appointment: Appointment): Span | null {
  const start = millisOf(appointment.startsAt);
  const end = millisOf(appointment.endsAt);
  if (start === null || end === null) return null;
  const startMinute = minuteOfDay(start);
  let endMinute = endMinuteOfDay(start, end);
  // an appointment that runs past midnight is drawn to the end of its day
  if (endMinute <= startMinute) endMinute = 1440;
  return { start: startMinute, end: endMinute };
}

/** The spans that decide the grid's hours: the columns' rules of the weekday and the cards. */
export function dayRangeSpans(
  columns: readonly Professional[],
  isoDate: string,
  shown: readonly Appointment[],
): Span[] {
  const weekday = weekdayOf(isoDate);
  const spans: Span[] = [];
  for (const professional of columns) {
    for (const rule of rulesOf(professional)) {
      if (rule.weekday !== weekday) continue;
      const span = ruleSpan(rule);
      if (span) spans.push(span);
    }
  }
  for (const appointment of shown) {
    const span = appointmentSpan(appointment);
    if (span) spans.push(span);
  }
  return spans;
}

/** The open blocks of one professional on the weekday of `isoDate`, whatever their validity. */
export function openBlocks(professional: Professional, isoDate: string): Span[] {
  const weekday = weekdayOf(isoDate);
  return rulesOf(professional)
    .filter((rule) => rule.weekday === weekday)
    .map(ruleSpan)
    .filter((span): span is Span => span !== null);
}

/** Who waits, longest first: earliest arrival first, one without arrival counting earliest;
 *  ties keep the day's start order. */
export function waitingRoom(day: readonly Appointment[]): Appointment[] {
  return day
    .filter((appointment) => appointment.status === 'EN_SALA')
    .map((appointment, index) => ({ appointment, index, arrived: millisOf(appointment.arrivedAt) ?? -Infinity }))
    .sort((a, b) => a.arrived - b.arrived || a.index - b.index)
    .map(({ appointment }) => appointment);
}

/** Whole minutes since the arrival, never negative; 0 without an arrival time. */
export function waitingMinutes(arrivedAtMillis: number | null, nowMillis: number): number {
  if (arrivedAtMillis === null) return 0;
  return Math.max(0, Math.round((nowMillis - arrivedAtMillis) / 60_000));
}

/** The waiting time's style: "wait", "wait warn" from 15 minutes, "wait late" from 30. */
export function waitClass(minutes: number): string {
  if (minutes >= 30) return 'wait late';
  if (minutes >= 15) return 'wait warn';
  return 'wait';
}

// An overbook card grows downwards to show its time and name whole: it covers at least this
// many minutes of the column, whatever its length.
const OVERBOOK_DRAWN_MINUTES = 20;

/**
 * The regular cards of one column that an overbook lies beside: they keep the column's left part
 * and the overbook its right part, so neither covers the other's name.
 */
export function besideOverbook(cards: readonly Appointment[]): Set<string> {
  const overbooks: Span[] = [];
  for (const card of cards) {
    const span = card.isOverbook === true ? appointmentSpan(card) : null;
    if (span) overbooks.push({ start: span.start, end: Math.max(span.end, span.start + OVERBOOK_DRAWN_MINUTES) });
  }
  const beside = new Set<string>();
  if (overbooks.length === 0) return beside;
  for (const card of cards) {
    if (card.isOverbook === true) continue;
    const span = appointmentSpan(card);
    if (span && overbooks.some((overbook) => overbook.start < span.end && span.start < overbook.end)) beside.add(card.id);
  }
  return beside;
}

/** A stored schedule exception as the agenda reads it. */
export interface ExceptionRecord {
  id: string;
  kind?: string;
  startsAt?: unknown;
  endsAt?: unknown;
  professionalId?: string;
  reason?: string;
}

/** A block drawn on a column, with what it says. */
export interface BlockSpan extends Span {
  reason: string;
}

/**
 * The parts of `isoDate` that the stored exceptions block or open for the professional (theirs
 * and everyone's), in minutes of that day, cut to the day.
 */
export function exceptionSpans(
  exceptions: readonly ExceptionRecord[],
  professionalId: string,
  isoDate: string,
): { blocks: BlockSpan[]; extras: Span[] } {
  const blocks: BlockSpan[] = [];
  const extras: Span[] = [];
  for (const exception of exceptions) {
    const own = textOf(exception.professionalId);
    if (own !== '' && own !== professionalId) continue;
    const start = millisOf(exception.startsAt);
    const end = millisOf(exception.endsAt);
    if (start === null || end === null || end <= start) continue;
    const startDay = practiceDateOf(start);
    const endDay = practiceDateOf(end - 1);
    if (isoDate < startDay || isoDate > endDay) continue;
    const span = {
      start: startDay === isoDate ? minuteOfDay(start) : 0,
      end: endDay === isoDate ? endMinuteOfDay(start, end) || 1440 : 1440,
    };
    if (textOf(exception.kind) === 'EXTRA') extras.push(span);
    else blocks.push({ ...span, reason: textOf(exception.reason) });
  }
  return { blocks, extras };
}
