// The shown day's appointments, with the day before and the day after kept ready: the arrows of
// the agenda then draw the next day from rows already delivered instead of waiting for the host.
// Three live bindings, one per day, each answered by the core's `localDate` index (and its
// `professionalId` index for one professional's agenda). A binding is tied to a slot chosen by
// the day's number modulo 3, so moving one day keeps two of the three subscriptions as they are
// and only the slot that falls out of the window watches the new neighbour.

import { liveCollection, orderBy, where, type LiveCollection } from '../store';
import { addDays } from '../ui/practiceTime';
import { APPOINTMENTS, type Appointment } from './records';

const SLOTS = 3;

function dayNumber(iso: string): number {
  return Math.round(Date.parse(`${iso}T00:00:00Z`) / 86_400_000);
}

const slotOf = (iso: string) => ((dayNumber(iso) % SLOTS) + SLOTS) % SLOTS;

/** The date each binding slot watches for `date`: the day before, the day and the day after. */
export function slotDates(date: string): string[] {
  const dates: string[] = [];
  for (const day of [addDays(date, -1), date, addDays(date, 1)]) dates[slotOf(day)] = day;
  return dates;
}

/** The slot whose binding holds `date`. */
export function slotFor(date: string): number {
  return slotOf(date);
}

function useDayBinding(date: string | null, professionalId: string | null): LiveCollection<Appointment> {
  const clauses = date === null ? [] : [where('localDate', '==', date)];
  if (professionalId !== null) clauses.push(where('professionalId', '==', professionalId));
  const path = date === null ? null : APPOINTMENTS;
  return liveCollection<Appointment>(path, [...clauses, orderBy('startsAt')], [date, professionalId]);
}

/**
 * The appointments of `date` (of one professional when `professionalId` is set), in start
 * order; nothing is watched while `enabled` is false.
 */
export function useDayAppointments(
  date: string,
  professionalId: string | null,
  enabled: boolean,
): LiveCollection<Appointment> {
  const dates = slotDates(date);
  const dateInSlot = (slot: number) => (enabled ? (dates[slot] ?? null) : null);
  // a fixed number of bindings, always in the same order
  const bindings = [
    useDayBinding(dateInSlot(0), professionalId),
    useDayBinding(dateInSlot(1), professionalId),
    useDayBinding(dateInSlot(2), professionalId),
  ];
  return bindings[slotFor(date)]!;
}

/**
 * Today's appointments for the waiting room while the agenda shows another day: the room is the
 * room now, whatever the grid shows. Watches nothing while `enabled` is false.
 */
export function useTodaysAppointments(
  today: string,
  professionalId: string | null,
  enabled: boolean,
): LiveCollection<Appointment> {
  return useDayBinding(enabled ? today : null, professionalId);
}
