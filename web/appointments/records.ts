// The documents the agenda and the booking dialog read, as the screens use them. Rows arrive
// from the live bindings as plain maps; these types name the fields the screens read, and the
// accessors tolerate a field that is missing or of another kind (a record written by an older
// version must not break the day's screen).

import { ORG_ID } from '../ui/session';
import { Timestamp } from '../store';

export const PRACTICE_PATH = `orgs/${ORG_ID}`;
export const APPOINTMENTS = `${PRACTICE_PATH}/appointments`;
export const PROFESSIONALS = `${PRACTICE_PATH}/professionals`;
export const PATIENTS = `${PRACTICE_PATH}/patients`;
export const APPOINTMENT_TYPES = `${PRACTICE_PATH}/appointmentTypes`;
export const INSURERS = `${PRACTICE_PATH}/insurers`;
export const WAITLIST = `${PRACTICE_PATH}/waitlist`;
export const EXCEPTIONS = `${PRACTICE_PATH}/exceptions`;
export const CALLS = `${PRACTICE_PATH}/calls`;

/** A row of a live binding: the document's fields with its id. */
export interface Identified {
  id: string;
}

export interface ScheduleRule {
  weekday?: number;
  start?: string;
  end?: string;
}

export interface AcceptedInsurer {
  name?: string;
  copay?: number;
}

export interface Professional extends Identified {
  firstName?: string;
  lastName?: string;
  specialties?: string[];
  color?: string;
  active?: boolean;
  schedule?: ScheduleRule[];
  insurers?: Record<string, AcceptedInsurer>;
}

export interface Appointment extends Identified {
  professionalId?: string;
  professionalName?: string;
  patientDni?: string;
  patientName?: string;
  patientPhone?: string | null;
  typeId?: string | null;
  typeName?: string | null;
  insurerId?: string | null;
  insurerName?: string | null;
  memberNumber?: string | null;
  plan?: string | null;
  /** The coverage recorded at the desk: the order or voucher, the token, the authorization. */
  orderNumber?: string | null;
  token?: string | null;
  authorization?: string | null;
  copay?: number | null;
  /** The payments that stand, as the core keeps their lines on the appointment. */
  payments?: unknown[];
  reason?: string | null;
  startsAt?: Timestamp;
  endsAt?: Timestamp;
  localDate?: string;
  status?: string;
  isOverbook?: boolean;
  arrivedAt?: Timestamp;
  confirmedAt?: Timestamp;
  cancelReason?: string | null;
  /** The appointment that took this one's place when it was moved. */
  movedTo?: string;
  /** Of a series: the series and its place in it ("3 de 10"). */
  seriesId?: string;
  seriesIndex?: number;
  seriesCount?: number;
  /** The notices sent by hand, as the core appends them. */
  noticesSent?: unknown[];
}

export interface Patient extends Identified {
  dni?: string;
  firstName?: string;
  lastName?: string;
  phoneE164?: string | null;
  email?: string | null;
  insurerId?: string | null;
  insurerName?: string | null;
  plan?: string | null;
  memberNumber?: string | null;
  isPrivate?: boolean;
  whatsappOptInAt?: Timestamp | null;
  noShowCount?: number;
}

export interface AppointmentType extends Identified {
  name?: string;
  durationMin?: number;
  professionalId?: string;
}

export interface Insurer extends Identified {
  name?: string;
  plans?: string[];
  requiresAuthorization?: boolean;
  requiresOrder?: boolean;
  requiresToken?: boolean;
  requiresSignature?: boolean;
}

export interface Practice {
  name?: string;
  address?: string;
  phone?: string;
  mapsUrl?: string;
  settings?: { confirmationHoursBefore?: unknown; soloProfesional?: unknown };
}

/** Milliseconds of a stored instant; null when the field holds no Timestamp. */
export function millisOf(value: unknown): number | null {
  return value instanceof Timestamp ? value.toMillis() : null;
}

// The screens of this folder read stored texts through here, as they read the record types.
export { textOf } from '../store';

export function specialtiesOf(professional: Professional): string[] {
  const list = professional.specialties;
  return Array.isArray(list) ? list.filter((item): item is string => typeof item === 'string') : [];
}

export function rulesOf(professional: Professional): ScheduleRule[] {
  const list = professional.schedule;
  return Array.isArray(list) ? list.filter((rule) => typeof rule === 'object' && rule !== null) : [];
}

/** The professional's own colour, or the brand's when the record has none. */
export function colorOf(professional: Professional | undefined): string {
  const color = professional?.color;
  return typeof color === 'string' && /^#[0-9a-fA-F]{6}$/.test(color) ? color : '#0f766e';
}
