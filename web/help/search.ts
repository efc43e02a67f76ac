// Searching the help as one types. Texts are compared in a normal form without accents or case,
// so "dia" finds "Día"; a search of several words finds the topics that hold every one of them,
// in any order and anywhere in the question, the answer or the section.

import type { Role } from '../ui/roles';
import { type FaqEntry, type ManualSection, FAQ, MANUAL, shownTo } from './topics';

/** Decomposed (NFD), combining marks U+0300..U+036F removed, lower case. */
export function normalizeSearchText(text: string): string {
  return text.normalize('NFD').replace(/[\u0300-\u036f]/g, '').toLowerCase();
}

/** The words of a search, normalised; an empty list matches everything. */
export function searchWords(search: string): string[] {
  return normalizeSearchText(search)
    .split(/\s+/)
    .filter((word) => word !== '');
}

export function matchesWords(words: readonly string[], normalizedText: string): boolean {
  return words.every((word) => normalizedText.includes(word));
}

export function faqText(entry: FaqEntry): string {
  return `${entry.q} ${entry.a}`;
}

export function sectionText(section: ManualSection): string {
  return [section.title, ...section.body].join(' ');
}

/** A topic with its normalised text, computed once per panel rather than at every keystroke. */
interface Indexed<T> {
  topic: T;
  text: string;
}

export interface HelpIndex {
  faq: Indexed<FaqEntry>[];
  manual: Indexed<ManualSection>[];
}

export function helpIndex(role: Role): HelpIndex {
  return {
    faq: FAQ.filter((entry) => shownTo(role, entry.roles)).map((topic) => ({
      topic,
      text: normalizeSearchText(faqText(topic)),
    })),
    manual: MANUAL.filter((section) => shownTo(role, section.roles)).map((topic) => ({
      topic,
      text: normalizeSearchText(sectionText(topic)),
    })),
  };
}

export interface HelpMatches {
  faq: FaqEntry[];
  manual: ManualSection[];
}

export function searchHelp(index: HelpIndex, search: string): HelpMatches {
  const words = searchWords(search);
  const pick = <T>(list: Indexed<T>[]) =>
    list.filter((item) => matchesWords(words, item.text)).map((item) => item.topic);
  return { faq: pick(index.faq), manual: pick(index.manual) };
}

/** Answers start open only for a narrow search: something typed and at most three matches. */
export const EXPAND_AT_MOST = 3;

export function answersStartOpen(search: string, faqMatches: number): boolean {
  return searchWords(search).length > 0 && faqMatches <= EXPAND_AT_MOST;
}
