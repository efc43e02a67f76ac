// Reads the signed-in person's member record and builds the main frame for it. A change of
// person, role or professional link discards the frame and builds a fresh one.

import type { CurrentUser } from '../store';
import { liveDocument } from '../store';
import { MainFrame } from './MainFrame';
import { frameIdentity, ORG_ID, sessionBase } from '../ui/session';

export function SignedInFrame({ user, demo = false }: { user: CurrentUser; demo?: boolean }) {
  const member = liveDocument<{ role?: unknown; professionalId?: unknown }>(
    `orgs/${ORG_ID}/members/${user.uid}`,
  );
  // Until the record is read the role is unknown; drawing nothing for that instant avoids
  // building a front-desk frame that is thrown away a moment later.
  if (member === undefined) return null;
  const base = sessionBase(user, member);
  return <MainFrame key={frameIdentity(base)} base={base} demo={demo} />;
}
