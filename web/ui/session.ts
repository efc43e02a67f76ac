// What every screen of the main frame is told about the person using it.

import type { CurrentUser } from '../store';
import { isRole, type Role } from './roles';

export const ORG_ID = 'local';

/** Who is inside and as what, from their member record. */
export interface SessionBase {
  user: CurrentUser;
  orgId: string;
  role: Role;
  professionalId?: string;
}

/** The session base completed with the practice's way of working; rebuilt at every drawing. */
export interface Session extends SessionBase {
  solo: boolean;
}

interface MemberFields {
  role?: unknown;
  professionalId?: unknown;
}

/** A member that no longer exists enters as front desk, with no professional link. */
export function sessionBase(user: CurrentUser, member: MemberFields | null): SessionBase {
  const base: SessionBase = { user, orgId: ORG_ID, role: roleOf(member) };
  const link = professionalLinkOf(member);
  if (link !== null) base.professionalId = link;
  return base;
}

/** The role a member record gives; front desk when it gives none. */
export function roleOf(member: MemberFields | null | undefined): Role {
  return member && isRole(member.role) ? member.role : 'SECRETARIA';
}

/** The professional's record a member is linked to, if any. */
export function professionalLinkOf(member: MemberFields | null | undefined): string | null {
  const link = member?.professionalId;
  return typeof link === 'string' && link !== '' ? link : null;
}

/** Changes exactly when the frame must be built anew: another person, role or professional. */
export function frameIdentity(base: SessionBase): string {
  return `${base.user.uid}-${base.role}-${base.professionalId ?? ''}`;
}

export type FrameTab = 'agenda' | 'admin' | 'equipo' | 'pacientes' | 'informes';
export type TourViewKey = 'admin' | 'solo' | 'medico' | 'secretaria';

/** Which guided tour fits the screen shown; none on "Este equipo" and "Informes". */
export function tourViewKey(tab: FrameTab, session: Session): TourViewKey | null {
  if (tab === 'equipo' || tab === 'pacientes' || tab === 'informes') return null;
  if (tab === 'admin') return 'admin';
  if (session.solo) return 'solo';
  return session.role === 'MEDICO' ? 'medico' : 'secretaria';
}
