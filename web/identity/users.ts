// The users screen's reading of the members and professionals: the role choices, which
// professionals are free to be linked, the order of the table and the choices of each row.
// Whether a change is allowed is decided by the core's inviteMember and updateMember.

import { compareText } from '../ui/collation';
import { counted } from '../ui/counted';
import type { NamedProfessional } from '../ui/professionalName';
import type { Role } from '../ui/roles';

export const ROLE_CHOICES: readonly { value: Role; label: string }[] = [
  { value: 'SECRETARIA', label: 'Secretaría' },
  { value: 'MEDICO', label: 'Profesional (ve solo su agenda)' },
  { value: 'ADMIN', label: 'Administración' },
];

export const NO_FREE_PROFESSIONAL = 'No hay profesionales libres para vincular';

export interface MemberRow {
  id: string;
  fullName?: unknown;
  role?: unknown;
  active?: unknown;
  dueno?: unknown;
  professionalId?: unknown;
}

export interface ProfessionalRow extends NamedProfessional {
  id: string;
  active?: unknown;
}

export const memberName = (member: MemberRow) => (typeof member.fullName === 'string' ? member.fullName : '');

/**
 * Active professionals no active member is linked to (whatever the member's role: the owner
 * working alone holds one too), in the professionals' own order.
 */
export function freeProfessionals<P extends ProfessionalRow>(professionals: readonly P[], members: readonly MemberRow[]): P[] {
  const linked = new Set(
    members
      .filter((member) => member.active === true && typeof member.professionalId === 'string')
      .map((member) => member.professionalId),
  );
  return professionals.filter((professional) => professional.active === true && !linked.has(professional.id));
}

/** Active people first, then by name; the owner gets no place of honour here. */
export function sortMembers<M extends MemberRow>(members: readonly M[]): M[] {
  return [...members].sort(
    (a, b) => Number(b.active === true) - Number(a.active === true) || compareText(memberName(a), memberName(b)),
  );
}

/** A professional user's row offers their own professional and the free ones, in id order. */
export function rowProfessionals<P extends ProfessionalRow>(
  member: MemberRow,
  professionals: readonly P[],
  free: readonly P[],
): P[] {
  const own = professionals.find((professional) => professional.id === member.professionalId);
  const choices = own && !free.includes(own) ? [own, ...free] : [...free];
  return choices.sort((a, b) => (a.id < b.id ? -1 : a.id > b.id ? 1 : 0));
}

/**
 * How long a lock still runs, in the unit a person waits by: "25 segundos", "2 minutos" (rounded
 * up), "1 hora". The count and the unit apart, for "queda"/"quedan" and "Esperá".
 */
function lockWait(secondsLeft: number): { count: number; one: string; many: string } {
  if (secondsLeft < 60) return { count: secondsLeft, one: 'segundo', many: 'segundos' };
  if (secondsLeft < 3600) return { count: Math.ceil(secondsLeft / 60), one: 'minuto', many: 'minutos' };
  return { count: Math.ceil(secondsLeft / 3600), one: 'hora', many: 'horas' };
}

/** "25 segundos", "1 minuto", "1 hora". */
export function lockWaitText(secondsLeft: number): string {
  const { count, one, many } = lockWait(secondsLeft);
  return counted(count, one, many);
}

/** "quedan 25 segundos", "quedan 2 minutos", "queda 1 hora": how long a lock still runs. */
export function lockLeftText(secondsLeft: number): string {
  return `${lockWait(secondsLeft).count === 1 ? 'queda' : 'quedan'} ${lockWaitText(secondsLeft)}`;
}

/** What the "Estado" column adds for a person with wrong PINs counted, or nothing. */
export function lockState(lock: { secondsLeft: number; wrongPins: number } | undefined): string | null {
  if (!lock) return null;
  if (lock.secondsLeft > 0) return `Bloqueado por PIN incorrectos: ${lockLeftText(lock.secondsLeft)}`;
  if (lock.wrongPins > 0) return lock.wrongPins === 1 ? '1 PIN incorrecto' : `${lock.wrongPins} PIN incorrectos`;
  return null;
}
