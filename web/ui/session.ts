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
  return { user, orgId: ORG_ID, ...memberStanding(member) };
}

/** The role a member record gives (front desk when it gives none) and its professional link, if any. */
export function memberStanding(member: MemberFields | null | undefined): Pick<SessionBase, 'role' | 'professionalId'> {
  const role = member && isRole(member.role) ? member.role : 'SECRETARIA';
  const link = member?.professionalId;
  return typeof link === 'string' && link !== '' ? { role, professionalId: link } : { role };
}

/** Changes exactly when the frame must be built anew: another person, role or professional. */
export function frameIdentity(base: SessionBase): string {
  return `${base.user.uid}-${base.role}-${base.professionalId ?? ''}`;
}

export type FrameTab = 'agenda' | 'admin' | 'equipo' | 'pacientes' | 'espera' | 'ausencias' | 'informes';
export type TourViewKey = 'admin' | 'solo' | 'medico' | 'secretaria';

/** Which guided tour fits the screen shown; none on "Este equipo" and "Informes". */
export function tourViewKey(tab: FrameTab, session: Session): TourViewKey | null {
  if (tab === 'equipo' || tab === 'pacientes' || tab === 'espera' || tab === 'ausencias' || tab === 'informes') return null;
  if (tab === 'admin') return 'admin';
  if (session.solo) return 'solo';
  return session.role === 'MEDICO' ? 'medico' : 'secretaria';
}
