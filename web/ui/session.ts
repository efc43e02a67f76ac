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
  const role = member && isRole(member.role) ? member.role : 'SECRETARIA';
  const link = member?.professionalId;
  const base: SessionBase = { user, orgId: ORG_ID, role };
  if (typeof link === 'string' && link !== '') base.professionalId = link;
  return base;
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
