// The patient's card's rules that need no screen: the form a stored patient starts the card
// with, the insurers it offers (an insurer's choice reads the same in the quick registration),
// how its appointments read, and the absences line. Pure functions; what is stored and who may
// change it is decided by the core.

import type { PatientAppointmentRow } from './contract.gen';
import { clockText, isIsoDate, weekdayOf } from '../ui/practiceTime';
import { millisOf, textOf, type Insurer, type Patient, type Professional } from './records';

/** The patient's fields as the card edits them; blank texts count as none. */
export interface PatientFields {
  firstName: string;
  lastName: string;
  phone: string;
  email: string;
  insurerId: string;
  plan: string;
  memberNumber: string;
  whatsappConsent: boolean;
}

/** The card's form for a stored patient: its fields as they stand. */
export function patientForm(patient: Patient): PatientFields {
  return {
    firstName: textOf(patient.firstName),
    lastName: textOf(patient.lastName),
    phone: textOf(patient.phoneE164),
    email: textOf(patient.email),
    insurerId: patient.isPrivate === true ? '' : textOf(patient.insurerId),
    plan: textOf(patient.plan),
    memberNumber: textOf(patient.memberNumber),
    whatsappConsent: millisOf(patient.whatsappOptInAt) !== null,
  };
}

export function sameForm(a: PatientFields, b: PatientFields): boolean {
  return (Object.keys(a) as (keyof PatientFields)[]).every((key) => a[key] === b[key]);
}

export interface InsurerChoice {
  id: string;
  name: string;
  plans: string[];
}

/** An insurer as the patient's insurer select offers it. */
export function insurerChoice(insurer: Insurer): InsurerChoice {
  return {
    id: insurer.id,
    name: textOf(insurer.name),
    plans: Array.isArray(insurer.plans) ? insurer.plans.filter((plan): plan is string => typeof plan === 'string') : [],
  };
}

/**
 * The insurers the card offers: the active ones, and the patient's own when it is no longer
 * active, so the card never shows a coverage other than the stored one.
 */
export function insurerChoices(active: readonly Insurer[], patient: Patient): InsurerChoice[] {
  const choices = active.map(insurerChoice);
  const ownId = patient.isPrivate === true ? '' : textOf(patient.insurerId);
  if (ownId && !choices.some((choice) => choice.id === ownId)) {
    choices.push({ id: ownId, name: textOf(patient.insurerName) || ownId, plans: [] });
  }
  return choices;
}

/** A choice's plans, with the patient's stored plan kept when the list no longer has it. */
export function planChoices(choice: InsurerChoice | undefined, plan: string): string[] {
  const plans = choice?.plans ?? [];
  return plan && !plans.includes(plan) ? [...plans, plan] : plans;
}

const WEEKDAYS = ['dom', 'lun', 'mar', 'mié', 'jue', 'vie', 'sáb'];

/** "lun 02/03/2026" of the appointment's day in the practice zone; "" when unknown. */
export function visitDate(row: Pick<PatientAppointmentRow, 'localDate'>): string {
  const iso = row.localDate ?? '';
  const match = /^(\d{4})-(\d{2})-(\d{2})$/.exec(iso);
  if (!match || !isIsoDate(iso)) return '';
  return `${WEEKDAYS[weekdayOf(iso)]} ${match[3]}/${match[2]}/${match[1]}`;
}

/** The start's "HH:mm" in the practice zone; "" when unknown. */
export function visitTime(row: Pick<PatientAppointmentRow, 'startsAt'>): string {
  const start = millisOf(row.startsAt);
  return start === null ? '' : clockText(start);
}

export function absencesText(count: unknown): string {
  const n = typeof count === 'number' && Number.isFinite(count) && count > 0 ? count : 0;
  if (n === 0) return 'Sin ausencias';
  return n === 1 ? '1 ausencia' : `${n} ausencias`;
}

/** What the agenda the card was opened from shows: its columns, and why there are not more. */
export interface AgendaView {
  columns: readonly Professional[];
  /** The practice works alone: one column. */
  solo: boolean;
  /** A professional's own agenda. */
  ownOnly: boolean;
}

/**
 * Why "Ver en la agenda" cannot show a listed appointment there (its professional has no column
 * in that agenda), or null when it can.
 */
export function agendaMissing(row: PatientAppointmentRow, view: AgendaView): string | null {
  const id = row.professionalId ?? '';
  if (view.columns.some((column) => column.id === id)) return null;
  const who = row.professionalName || 'un profesional';
  if (view.ownOnly) return `Ese turno es con ${who}: tu agenda muestra solo tus turnos.`;
  if (view.solo) {
    const column = view.columns[0];
    const shown = column ? `${textOf(column.lastName)}, ${textOf(column.firstName)}` : 'un profesional';
    return `Ese turno es con ${who}: el consultorio trabaja como profesional independiente y la agenda muestra solo a ${shown}.`;
  }
  return `Ese turno es con ${who}, que no está activo: la agenda no lo muestra.`;
}

