// The queries the agenda opens with, in one place: its screen watches them, and the frame reads
// them ahead while the person chosen at the sign-in types the PIN (store `readAhead`), so that
// the day is in when the agenda first draws. A target read ahead is only taken over when it is
// the very same query, so both sides build it here. Loaded with the page's entry: keep it free
// of screens.

import { collection, db, doc, orderBy, query, where, type QueryClause } from '../store';
import { APPOINTMENTS, INSURERS, PRACTICE_PATH, PROFESSIONALS } from './records';

/** Only the records in use: the professionals and insurers the agenda offers. */
export const ACTIVE_ONLY: readonly QueryClause[] = [where('active', '==', true)];

/** One day's appointments (of one professional when `professionalId` is set), in start order. */
export function dayClauses(date: string, professionalId: string | null): QueryClause[] {
  const clauses = [where('localDate', '==', date)];
  if (professionalId !== null) clauses.push(where('professionalId', '==', professionalId));
  return [...clauses, orderBy('startsAt')];
}

/**
 * What the agenda reads first to draw `date`: of the whole practice, or of one professional's
 * column when `professionalId` is set.
 */
export function agendaFirstReads(date: string, professionalId: string | null = null) {
  return [
    practiceRead(),
    activeProfessionalsRead(),
    query(collection(db, INSURERS), ...ACTIVE_ONLY),
    query(collection(db, APPOINTMENTS), ...dayClauses(date, professionalId)),
  ];
}

/** The practice's record, which says whether it works with one professional alone. */
export const practiceRead = () => doc(db, PRACTICE_PATH);

/** The professionals the agenda offers, whose first is the column of a practice working alone. */
export const activeProfessionalsRead = () => query(collection(db, PROFESSIONALS), ...ACTIVE_ONLY);
