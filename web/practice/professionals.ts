// The professionals sub-tab's display rules: the order of the list, what each column shows, the
// linked user, and the copy the editor works on. What may be stored is decided by the core when
// the editor saves.

import { compareText } from '../ui/collation';
import { professionalName } from '../ui/professionalName';
import type { AcceptedInsurerRecord, ProfessionalRecord, ScheduleRuleRecord } from './contract.gen';

/** The agenda colours offered, in order; the first is a new professional's. */
export const PALETTE = [
  '#0f766e',
  '#7c3aed',
  '#c2410c',
  '#2563eb',
  '#be185d',
  '#4d7c0f',
  '#a16207',
  '#475569',
] as const;

/** A professional as the live list delivers it: any field may be missing. */
export type ProfessionalRow = { id: string } & Partial<ProfessionalRecord>;

export interface MemberRow {
  id: string;
  fullName?: string;
  email?: string;
  role?: string;
  active?: boolean;
  professionalId?: string;
}

export interface InsurerRow {
  id: string;
  name?: string;
  active?: boolean;
}

const textOf = (value: unknown): string => (typeof value === 'string' ? value : '');

/** Active professionals first, then the inactive ones; each group by last name as people read it. */
export function sortProfessionals<T extends ProfessionalRow>(rows: readonly T[]): T[] {
  return [...rows].sort(
    (a, b) =>
      Number(b.active === true) - Number(a.active === true) ||
      compareText(textOf(a.lastName), textOf(b.lastName)),
  );
}

/** "Gómez, Laura": how lists name a professional. */
export function listName(professional: Partial<ProfessionalRecord>): string {
  return professionalName(professional);
}

/** The licences present, joined by " · ". */
export function licencesLine(professional: Partial<ProfessionalRecord>): string {
  return [professional.licenseNational, professional.licenseProvincial]
    .filter((licence): licence is string => typeof licence === 'string' && licence !== '')
    .join(' · ');
}

export function specialtiesLine(professional: Partial<ProfessionalRecord>): string {
  return Array.isArray(professional.specialties) ? professional.specialties.join(', ') : '';
}

/** The names of the accepted insurers, or "—" when there is none. */
export function insurersLine(professional: Partial<ProfessionalRecord>): string {
  const entries = Object.values(professional.insurers ?? {}) as Partial<AcceptedInsurerRecord>[];
  const names = entries.map((entry) => textOf(entry.name));
  return names.length > 0 ? names.join(', ') : '—';
}

/**
 * The professional's own user: the first member, in id order, that is active, a professional
 * and linked to it.
 */
export function linkedUser<M extends MemberRow>(members: readonly M[], professionalId: string): M | null {
  const linked = members.filter(
    (member) => member.active === true && member.role === 'MEDICO' && member.professionalId === professionalId,
  );
  linked.sort((a, b) => (a.id < b.id ? -1 : a.id > b.id ? 1 : 0));
  return linked[0] ?? null;
}

/** What the list shows for a linked user: its e-mail, or its name when it has none. */
export function userLabel(member: MemberRow): string {
  return textOf(member.email) || textOf(member.fullName);
}

export function newProfessional(): ProfessionalRecord {
  return {
    firstName: '',
    lastName: '',
    specialties: [],
    color: PALETTE[0],
    onlineBooking: true,
    active: true,
    schedule: [],
    insurers: {},
  };
}

// Plain maps and lists are copied; anything else (texts, numbers, Timestamps) never changes in
// place and is shared.
function deepCopy<T>(value: T): T {
  if (Array.isArray(value)) return value.map(deepCopy) as T;
  if (value !== null && typeof value === 'object' && Object.getPrototypeOf(value) === Object.prototype) {
    return Object.fromEntries(Object.entries(value).map(([key, field]) => [key, deepCopy(field)])) as T;
  }
  return value;
}

/**
 * The copy the editor changes: the stored document without its id (so fields the editor does
 * not show are written back as they were), or a new professional's values.
 */
export function editorCopy(stored: ProfessionalRow | null): ProfessionalRecord {
  if (!stored) return newProfessional();
  const { id: _id, ...fields } = deepCopy(stored);
  const copy = fields as ProfessionalRecord;
  if (!Array.isArray(copy.schedule)) copy.schedule = [];
  if (copy.insurers === null || typeof copy.insurers !== 'object') copy.insurers = {};
  return copy;
}

/** The specialties as the editor's one text: "Clínica, Pediatría". */
export function specialtiesText(record: Partial<ProfessionalRecord>): string {
  return specialtiesLine(record);
}

/** The record "Guardar" sends: the specialties text cut at every comma (the core trims them). */
export function recordToSave(copy: ProfessionalRecord, specialties: string): ProfessionalRecord {
  return { ...copy, specialties: specialties.split(',') };
}

/** The rule list with one line changed. */
export function withRule(
  rules: readonly ScheduleRuleRecord[],
  index: number,
  change: Partial<ScheduleRuleRecord>,
): ScheduleRuleRecord[] {
  return rules.map((rule, at) => (at === index ? { ...rule, ...change } : rule));
}
