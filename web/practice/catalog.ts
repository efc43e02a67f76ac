// The practice's catalog as the administration screens show and edit it: where each collection
// lives, the forms of the insurers and appointment-types screens, and the order and wording of
// their tables. Rows arrive from the live bindings as plain maps, so every reader tolerates a
// field that is missing or of another kind. What is stored, and whether it may be, is the core's.

import { compareText } from '../ui/collation';
import { professionalName, type NamedProfessional } from '../ui/professionalName';
import { textOf, type DocumentData } from '../store';

export const insurersPath = (orgId: string) => `orgs/${orgId}/insurers`;
export const appointmentTypesPath = (orgId: string) => `orgs/${orgId}/appointmentTypes`;
export const professionalsPath = (orgId: string) => `orgs/${orgId}/professionals`;
export const practicePath = (orgId: string) => `orgs/${orgId}`;

const yesNo = (flag: unknown) => (flag === true ? 'Sí' : 'No');

// ---- Insurers ----

/** A row of a live binding: the document's fields, any of which may be missing, and its id. */
interface Identified {
  id: string;
  [field: string]: unknown;
}

export interface InsurerRow extends Identified {
  name?: unknown;
  plans?: unknown;
  requiresAuthorization?: unknown;
  requiresOrder?: unknown;
  requiresToken?: unknown;
  requiresSignature?: unknown;
  active?: unknown;
}

/** What an insurer pays a visit only with, besides the authorization, in the table's words. */
export function insurerNeeds(insurer: InsurerRow): string {
  const needs = [
    insurer.requiresOrder === true ? 'orden o bono' : '',
    insurer.requiresToken === true ? 'token' : '',
    insurer.requiresSignature === true ? 'firma' : '',
  ].filter(Boolean);
  if (needs.length === 0) return '—';
  const text = needs.join(', ');
  return text.charAt(0).toUpperCase() + text.slice(1);
}

export function plansOf(insurer: InsurerRow): string[] {
  return Array.isArray(insurer.plans) ? insurer.plans.filter((plan): plan is string => typeof plan === 'string') : [];
}

/** Active insurers first, then the inactive ones, each group by name. */
export function sortInsurers<T extends InsurerRow>(rows: readonly T[]): T[] {
  return [...rows].sort(
    (a, b) => Number(b.active === true) - Number(a.active === true) || compareText(textOf(a.name), textOf(b.name)),
  );
}

/** The texts of one row of the insurers table. */
export function insurerCells(insurer: InsurerRow) {
  const plans = plansOf(insurer);
  return {
    name: textOf(insurer.name),
    plans: plans.length > 0 ? plans.join(', ') : '—',
    authorization: yesNo(insurer.requiresAuthorization),
    needs: insurerNeeds(insurer),
    state: insurer.active === true ? 'Activa' : 'Inactiva',
  };
}

/** The insurers form: the record's id (null for a new one) and its fields as typed. */
export interface InsurerFormState {
  id: string | null;
  name: string;
  plans: string;
  requiresAuthorization: boolean;
  requiresOrder: boolean;
  requiresToken: boolean;
  requiresSignature: boolean;
  active: boolean;
}

export const NEW_INSURER: InsurerFormState = {
  id: null,
  name: '',
  plans: '',
  requiresAuthorization: false,
  requiresOrder: false,
  requiresToken: false,
  requiresSignature: false,
  active: true,
};

export function insurerForm(insurer: InsurerRow): InsurerFormState {
  return {
    id: insurer.id,
    name: textOf(insurer.name),
    plans: plansOf(insurer).join(', '),
    requiresAuthorization: insurer.requiresAuthorization === true,
    requiresOrder: insurer.requiresOrder === true,
    requiresToken: insurer.requiresToken === true,
    requiresSignature: insurer.requiresSignature === true,
    active: insurer.active === true,
  };
}

// ---- Appointment types ----

export interface TypeRow extends Identified {
  name?: unknown;
  durationMin?: unknown;
  professionalId?: unknown;
  onlineBookable?: unknown;
  active?: unknown;
}

export interface ProfessionalRow extends Identified, NamedProfessional {}

export const DURATION_CHOICES: readonly number[] = [10, 15, 20, 30, 40, 45, 60, 90, 120];

/** The duration choices, with a stored duration that is not among them (25 minutes) in its place. */
export function durationChoices(current: unknown): number[] {
  if (typeof current !== 'number' || DURATION_CHOICES.includes(current)) return [...DURATION_CHOICES];
  return [...DURATION_CHOICES, current].sort((a, b) => a - b);
}

/**
 * The types form: the id (null for a new type) and the whole stored record, so that fields the
 * form does not show travel back with the save.
 */
export interface TypeFormState {
  id: string | null;
  record: DocumentData;
}

export function newTypeForm(): TypeFormState {
  return { id: null, record: { name: '', durationMin: 15, onlineBookable: true, active: true } };
}

export function typeForm(type: TypeRow): TypeFormState {
  const { id, ...record } = type;
  return { id, record: record as DocumentData };
}

/** The professional a type is for, or "Todos" when it has none or that professional is gone. */
export function typeProfessional(type: { professionalId?: unknown }, professionals: readonly ProfessionalRow[]): string {
  const found = professionals.find((professional) => professional.id === type.professionalId);
  return found ? professionalName(found) : 'Todos';
}

/** The texts of one row of the types table. */
export function typeCells(type: TypeRow, professionals: readonly ProfessionalRow[]) {
  return {
    name: textOf(type.name),
    duration: typeof type.durationMin === 'number' ? `${type.durationMin} min` : '—',
    professional: typeProfessional(type, professionals),
    online: yesNo(type.onlineBookable),
    state: type.active === true ? 'Activo' : 'Inactivo',
  };
}

/** The core answers the messages to fix, or what it wrote. */
export function messagesOf(reply: object): string[] | null {
  return 'messages' in reply && Array.isArray(reply.messages) ? (reply.messages as string[]) : null;
}
