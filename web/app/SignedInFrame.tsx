// Reads the signed-in person's member record and builds the main frame for it. A change of
// person, role or professional link discards the frame and builds a fresh one.

import { activeProfessionalsRead, agendaFirstReads, practiceRead } from '../appointments/agendaReads';
import type { Professional } from '../appointments/records';
import type { CurrentUser, DocumentReference } from '../store';
import { db, doc, heardAhead, liveDocument, readAhead } from '../store';
import { todayInPractice } from '../ui/practiceTime';
import { MainFrame, practiceSummary } from './MainFrame';
import { frameIdentity, memberStanding, ORG_ID, sessionBase } from '../ui/session';

/** The signed-in person's member record, which decides the frame. */
export const memberRecordPath = (uid: string) => `orgs/${ORG_ID}/members/${uid}`;

// How long the sign-in screen may wait for the frame's first reads; past it the frame draws
// and its screens wait for their own rows.
const FIRST_SCREEN_WAIT_MS = 1000;

/** How long what is read when a person is chosen at the sign-in waits for the PIN. */
export const CHOSEN_KEEP_MS = 30_000;

/**
 * Reads ahead what the frame shows first for `uid`: the member record and the agenda of today,
 * the whole practice's and, when their agenda opens on one column, that column's. It is asked
 * for when the person is chosen at the sign-in, so it is in by the time the PIN is, and again
 * once they are signed in (which asks only for what is not read already). Resolves once all of
 * it has been answered (or after a second at most), so that the window changes once, from the
 * sign-in to the agenda with its day, instead of drawing the frame empty and then filling it:
 * each change of the whole window is a paint that holds the host's thread, and the next answers
 * wait behind it. What nobody takes is dropped after `keepMillis`.
 */
export function readFirstScreen(uid: string, keepMillis?: number): Promise<void> {
  const today = todayInPractice();
  const member = doc(db, memberRecordPath(uid));
  const read = readAhead([member, ...agendaFirstReads(today)], keepMillis, uid)
    .then(() => oneColumnAhead(member))
    .then((own) => (own === null ? undefined : readAhead(agendaFirstReads(today, own), keepMillis, uid)))
    .catch(() => undefined);
  return Promise.race([read, new Promise<void>((done) => setTimeout(done, FIRST_SCREEN_WAIT_MS))]);
}

// Loaded once, when a person is chosen: after the PIN the answer is only a promise away.
let agendaRulesLoad: Promise<typeof import('../appointments/agendaDay')> | null = null;
const agendaRules = () => (agendaRulesLoad ??= import('../appointments/agendaDay'));

/**
 * The one professional whose column the person's agenda opens on, decided as the agenda decides
 * it from what was read ahead: a professional's own, or the first of a practice working alone.
 * Null for the whole practice's day, which is read already, or for an agenda without
 * appointments. The agenda's rules come with its code, loaded while the PIN is typed.
 */
async function oneColumnAhead(member: DocumentReference): Promise<string | null> {
  const { agendaReach, sortProfessionals } = await agendaRules();
  const record = heardAhead(member)?.data;
  const practice = practiceSummary(heardAhead(practiceRead())?.data);
  const professionals = (heardAhead(activeProfessionalsRead())?.docs ?? []).map(
    (snapshot) => ({ ...snapshot.data, id: snapshot.id }) as Professional,
  );
  const session = { ...memberStanding(record), solo: practice?.solo ?? false };
  const reach = agendaReach(session, sortProfessionals(professionals));
  return reach.noAppointments ? null : reach.professionalId;
}

export function SignedInFrame({ user, demo = false }: { user: CurrentUser; demo?: boolean }) {
  const member = liveDocument<{ role?: unknown; professionalId?: unknown }>(memberRecordPath(user.uid));
  // Until the record is read the role is unknown; drawing nothing for that instant avoids
  // building a front-desk frame that is thrown away a moment later.
  if (member === undefined) return null;
  const base = sessionBase(user, member);
  return <MainFrame key={frameIdentity(base)} base={base} demo={demo} />;
}
