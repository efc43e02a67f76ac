// The new-appointment dialog's rules that need no screen: what its lists offer and how their
// entries read, which free start stays chosen after a reload, the start a booking asks for, and
// the checks "Dar turno" makes before it calls anything. Pure functions.

import type { Session } from '../ui/session';
import type { PatientAppointmentRow } from './contract.gen';
import { isCancelled } from './status';
import { clockText, isIsoDate, weekdayOf, zonedIso } from '../ui/practiceTime';
import {
  millisOf,
  specialtiesOf,
  textOf,
  type AppointmentType,
  type Insurer,
  type Patient,
  type Professional,
} from './records';

/** The active types that fit the professional: their own and those of every professional. */
export function typesFor(types: readonly AppointmentType[], professionalId: string): AppointmentType[] {
  return types.filter((type) => !type.professionalId || type.professionalId === professionalId);
}

/** The type in use: the one chosen while the list still has it, else the list's first. */
export function typeInUse(list: readonly AppointmentType[], chosen: string): string {
  if (chosen !== '' && list.some((type) => type.id === chosen)) return chosen;
  return list[0]?.id ?? '';
}

export function typeLabel(type: AppointmentType): string {
  return `${textOf(type.name)} (${typeof type.durationMin === 'number' ? type.durationMin : '?'} min)`;
}

/** "{lastName}, {firstName} — {specialties}"; without specialties the dash goes too. */
export function professionalLabel(professional: Professional): string {
  const name = `${textOf(professional.lastName)}, ${textOf(professional.firstName)}`;
  const specialties = specialtiesOf(professional).join(', ');
  return specialties ? `${name} — ${specialties}` : name;
}

/** The professional the dialog starts with. */
export function startingProfessional(
  session: Pick<Session, 'role' | 'professionalId'>,
  defaultId: string | undefined,
  professionals: readonly Professional[],
): string {
  if (session.role === 'MEDICO') return session.professionalId ?? '';
  return defaultId || professionals[0]?.id || '';
}

/** A search match: "{lastName}, {firstName} · DNI {dni} · {insurer}". */
export function matchLabel(patient: Patient): string {
  return `${textOf(patient.lastName)}, ${textOf(patient.firstName)} · DNI ${textOf(patient.dni) || patient.id} · ${
    textOf(patient.insurerName) || 'Particular'
  }`;
}

/** The line that ends a list cut short: how many more matched. */
export function moreMatchesText(more: number): string {
  return `Hay ${more} más: escribí también el nombre.`;
}

/** The chosen patient's coverage: "Particular", the insurer, or "Sin cobertura". */
export function patientCoverage(patient: Patient): string {
  if (patient.isPrivate === true) return 'Particular';
  return textOf(patient.insurerName) || 'Sin cobertura';
}

/** The warning for a professional who does not take the patient's insurer; null otherwise. */
export function insurerWarning(patient: Patient, professional: Professional | undefined): string | null {
  const insurerId = textOf(patient.insurerId);
  if (patient.isPrivate === true || insurerId === '' || professional === undefined) return null;
  const accepted = professional.insurers;
  if (accepted && typeof accepted === 'object' && Object.prototype.hasOwnProperty.call(accepted, insurerId)) {
    return null;
  }
  const insurer = textOf(patient.insurerName) || 'esa obra social';
  return `Según la configuración, ${textOf(professional.lastName)} no atiende ${insurer}. Verificá antes de dar el turno.`;
}

/** "HH:mm" of a free start as the core writes it ("2026-03-02T09:00:00-03:00"). */
export function slotClock(slot: string): string {
  const millis = Date.parse(slot);
  return Number.isNaN(millis) ? slot : clockText(millis);
}

/** After a load: the chosen start while still offered, else the default time's, else none. */
export function pickStart(slots: readonly string[], chosen: string, defaultTime: string | undefined): string {
  if (chosen !== '' && slots.includes(chosen)) return chosen;
  if (defaultTime) return slots.find((slot) => slotClock(slot) === defaultTime) ?? '';
  return '';
}

/** The start to book: the overbook's typed time on the dialog's date, or the chosen free start. */
export function bookingStart(overbook: boolean, date: string, overbookTime: string, chosenStart: string): string {
  if (overbook) return overbookTime ? (zonedIso(date, overbookTime) ?? '') : '';
  return chosenStart;
}

export interface BookingChecks {
  start: string;
  patientChosen: boolean;
  /** In new-patient mode: the names as typed. */
  newPatient: { firstName: string; lastName: string } | null;
}

/** The first thing "Dar turno" must refuse, in the dialog's order; null when it may go on. */
export function bookingProblem({ start, patientChosen, newPatient }: BookingChecks): string | null {
  if (start === '') return 'Elegí un horario.';
  if (!patientChosen && newPatient === null) return 'Elegí o cargá un paciente.';
  if (!patientChosen && newPatient && (newPatient.firstName.trim() === '' || newPatient.lastName.trim() === '')) {
    return 'Completá nombre y apellido del paciente.';
  }
  return null;
}

export const AUTHORIZATION_TEXT = 'Requiere autorización previa';

/** Whether the insurer with that id (among `insurers`) asks for an authorization beforehand. */
export function needsAuthorization(insurerId: unknown, insurers: readonly Insurer[]): boolean {
  const id = textOf(insurerId);
  return id !== '' && insurers.some((insurer) => insurer.id === id && insurer.requiresAuthorization === true);
}

const WEEKDAY_NAMES = ['domingo', 'lunes', 'martes', 'miércoles', 'jueves', 'viernes', 'sábado'];

/**
 * "Ya tiene turno: lunes 14/12 10:15 con Ferreyra, Julián": the patient's live appointments from
 * `today` on, soonest first; null when there are none.
 */
export function upcomingText(rows: readonly PatientAppointmentRow[], today: string): string | null {
  const upcoming = rows
    .filter((row) => isIsoDate(row.localDate ?? '') && (row.localDate ?? '') >= today && !isCancelled(row.status ?? ''))
    .sort((a, b) => (millisOf(a.startsAt) ?? 0) - (millisOf(b.startsAt) ?? 0));
  if (upcoming.length === 0) return null;
  const parts = upcoming.map((row) => {
    const iso = row.localDate ?? '';
    const [, month, day] = iso.split('-');
    const start = millisOf(row.startsAt);
    const time = start === null ? '' : ` ${clockText(start)}`;
    const who = row.professionalName ? ` con ${row.professionalName}` : '';
    return `${WEEKDAY_NAMES[weekdayOf(iso)]} ${Number(day)}/${Number(month)}${time}${who}`;
  });
  return `Ya tiene turno: ${parts.join('; ')}`;
}
