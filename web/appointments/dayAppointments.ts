// The shown day's appointments, with the day before and the day after kept ready: the arrows of
// the agenda then draw the next day from rows already delivered instead of waiting for the host.
// Three live bindings, one per day, each answered by the core's `localDate` index (and its
// `professionalId` index for one professional's agenda). A binding is tied to a slot chosen by
// the day's number modulo 3, so moving one day keeps two of the three subscriptions as they are
// and only the slot that falls out of the window watches the new neighbour. A new neighbour is
// asked for only once the shown day has arrived: the host answers in order, so the day on the
// screen never waits behind two others (a full day is some hundred rows each).

import { useLayoutEffect, useRef, useState } from 'preact/hooks';

import { liveCollection, type LiveCollection } from '../store';
import { addDays } from '../ui/practiceTime';
import { dayClauses } from './agendaReads';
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
  const path = date === null ? null : APPOINTMENTS;
  const clauses = date === null ? [] : dayClauses(date, professionalId);
  return liveCollection<Appointment>(path, clauses, [date, professionalId]);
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
  const shownSlot = slotFor(date);
  const whose = (day: string) => `${day}|${professionalId ?? ''}`;
  // the shown day (and whose) once its binding has delivered it
  const [arrived, setArrived] = useState<string | null>(null);
  // what each slot watched at the last drawing: a neighbour already watched is kept
  const watched = useRef<(string | null)[]>([]);
  const dateInSlot = (slot: number): string | null => {
    const day = dates[slot] ?? null;
    if (!enabled || day === null) return null;
    const asked = slot === shownSlot || arrived === whose(date) || watched.current[slot] === whose(day);
    return asked ? day : null;
  };
  const wanted: [string | null, string | null, string | null] = [dateInSlot(0), dateInSlot(1), dateInSlot(2)];
  // a fixed number of bindings, always in the same order
  const bindings = [
    useDayBinding(wanted[0], professionalId),
    useDayBinding(wanted[1], professionalId),
    useDayBinding(wanted[2], professionalId),
  ];
  const shown = bindings[shownSlot]!;
  useLayoutEffect(() => {
    watched.current = wanted.map((day) => (day === null ? null : whose(day)));
  });
  useLayoutEffect(() => {
    if (enabled && !shown.loading) setArrived(whose(date));
  }, [enabled, shown.loading, date, professionalId]);
  return shown;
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
