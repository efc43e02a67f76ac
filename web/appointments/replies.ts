// What the patient answered, as the agenda shows it: "Confirmó" (the status CONFIRMADO), "Canceló"
// (their own cancellation) or nothing yet, and whether an appointment still unanswered is past the
// practice's point for asking ("Pedir confirmación hasta … horas antes"). The round of notices
// gets the same from the core; the agenda draws it from its live appointments. Nothing here
// changes an appointment. Pure functions.

import { millisOf, type Appointment, type Practice } from './records';

export const UNCONFIRMED = 'Sin confirmar';

/** "Confirmó", "Canceló", or null when the patient has not answered. */
export function replyOf(status: string): string | null {
  if (status === 'CONFIRMADO') return 'Confirmó';
  if (status === 'CANCELADO_PACIENTE') return 'Canceló';
  return null;
}

/** The practice's hours before the start; 0 when it does not ask. */
export function confirmationHoursOf(practice: Practice | null | undefined): number {
  const hours = practice?.settings?.confirmationHoursBefore;
  return typeof hours === 'number' && Number.isFinite(hours) && hours > 0 ? hours : 0;
}

/** Booked only, the practice asks, and now is within `hours` before a start still ahead. */
export function isUnconfirmed(appointment: Appointment, hours: number, nowMillis: number): boolean {
  if (appointment.status !== 'RESERVADO' || hours <= 0) return false;
  const start = millisOf(appointment.startsAt);
  if (start === null) return false;
  return nowMillis >= start - Math.round(hours * 3_600_000) && nowMillis < start;
}
