// What an insurer pays a visit only with, as the agenda's detail and the month's close show it:
// which fields the coverage form asks, what a visit still lacks and the close's lines
// ("3 prestaciones sin orden"). The core stores and checks the coverage and says what the month
// lacks; the detail reads the same insurer flags to ask the right fields before anything is sent.

import type { CoverageItem, CoverageNeeds, InsurerReportBlock } from './contract.gen';
import { textOf, type Appointment, type Insurer } from './records';

export const NO_NEEDS: CoverageNeeds = { memberNumber: false, order: false, token: false, authorization: false, signature: false };

/** The needs of the appointment's insurer; a private visit needs nothing. */
export function needsOf(appointment: Appointment, insurers: readonly Insurer[]): CoverageNeeds {
  const insurerId = textOf(appointment.insurerId);
  if (!insurerId) return NO_NEEDS;
  const insurer = insurers.find((each) => each.id === insurerId);
  // An insurer no longer listed still wants the member number.
  if (!insurer) return { ...NO_NEEDS, memberNumber: true };
  return {
    memberNumber: true,
    order: insurer.requiresOrder === true,
    token: insurer.requiresToken === true,
    authorization: insurer.requiresAuthorization === true,
    signature: insurer.requiresSignature === true,
  };
}

const FIELD_OF: Record<CoverageItem, keyof Appointment> = {
  memberNumber: 'memberNumber',
  order: 'orderNumber',
  token: 'token',
  authorization: 'authorization',
};

const ITEMS: readonly CoverageItem[] = ['memberNumber', 'order', 'token', 'authorization'];

/** What the visit lacks of `needs`, in the order the core lists it. */
export function missingOf(appointment: Appointment, needs: CoverageNeeds): CoverageItem[] {
  return ITEMS.filter((item) => needs[item] && textOf(appointment[FIELD_OF[item]]).trim() === '');
}

/** "N.º de afiliado", "orden", "token", "autorización": what is missing, in a sentence. */
export const MISSING_WORD: Record<CoverageItem, string> = {
  memberNumber: 'N.º de afiliado',
  order: 'orden',
  token: 'token',
  authorization: 'autorización',
};

/** "Falta: orden y token". */
export function missingLine(missing: readonly CoverageItem[]): string {
  const words = missing.map((item) => MISSING_WORD[item]);
  if (words.length === 0) return '';
  const last = words.pop() as string;
  return `Falta: ${words.length > 0 ? `${words.join(', ')} y ${last}` : last}`;
}

/** What was recorded on the visit: "Orden 123 · Token 456 · Autorización A-9 · Plan 210". */
export function recordedLine(appointment: Appointment): string {
  return [
    ['Orden', textOf(appointment.orderNumber)],
    ['Token', textOf(appointment.token)],
    ['Autorización', textOf(appointment.authorization)],
    ['Plan', textOf(appointment.plan)],
  ]
    .filter(([, value]) => value)
    .map(([label, value]) => `${label} ${value}`)
    .join(' · ');
}

const visits = (n: number) => (n === 1 ? '1 prestación' : `${n} prestaciones`);

/** The close's lines of a block: "3 prestaciones sin orden", "1 prestación sin token". */
export function gapLines(block: Pick<InsurerReportBlock, 'gaps'>): string[] {
  return ITEMS.filter((item) => block.gaps[item] > 0).map((item) => `${visits(block.gaps[item])} sin ${MISSING_WORD[item]}`);
}
