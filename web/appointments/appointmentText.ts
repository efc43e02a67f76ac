// The words an appointment is shown with: on its card, in its tooltip and in the rows of the
// "Turno" card. Pure functions.

import { pesos } from './money';
import { clockText } from '../ui/practiceTime';
import { millisOf, textOf, type Appointment } from './records';
import { statusLabel } from './status';

export function startText(appointment: Appointment): string {
  const start = millisOf(appointment.startsAt);
  return start === null ? '' : clockText(start);
}

export function endText(appointment: Appointment): string {
  const end = millisOf(appointment.endsAt);
  return end === null ? '' : clockText(end);
}

/** "{HH:mm} {patientName} — {label}". */
export function cardTooltip(appointment: Appointment): string {
  return `${startText(appointment)} ${textOf(appointment.patientName)} — ${statusLabel(textOf(appointment.status))}`;
}

/**
 * The words a card says only to a screen reader, after the patient's name: its status (so it is
 * told without its colour) and, for an overbook, "Sobreturno".
 */
export function cardStatusWords(appointment: Appointment): string {
  return ` — ${statusLabel(textOf(appointment.status))}${appointment.isOverbook === true ? ' · Sobreturno' : ''}`;
}

/** Type and insurer, those present, joined with " · ". */
export function cardMeta(appointment: Appointment): string {
  return [textOf(appointment.typeName), textOf(appointment.insurerName)].filter(Boolean).join(' · ');
}

/** "DNI {dni}", then " · {phone}" when there is one. */
export function identityLine(appointment: Appointment): string {
  const phone = textOf(appointment.patientPhone);
  return `DNI ${textOf(appointment.patientDni)}${phone ? ` · ${phone}` : ''}`;
}

/** "{start}–{end}". */
export function hoursText(appointment: Appointment): string {
  return `${startText(appointment)}–${endText(appointment)}`;
}

/** The insurer or "Sin datos", the affiliate number and the copay, joined with " · ". */
export function coverageText(appointment: Appointment): string {
  let text = textOf(appointment.insurerName) || 'Sin datos';
  const member = textOf(appointment.memberNumber);
  if (member) text += ` · ${member}`;
  const copay = appointment.copay;
  if (typeof copay === 'number' && Number.isFinite(copay)) text += ` · copago $${pesos(copay)}`;
  return text;
}
