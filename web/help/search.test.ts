import { describe, expect, it } from 'vitest';

import type { Role } from '../ui/roles';
import {
  answersStartOpen,
  helpIndex,
  matchesWords,
  normalizeSearchText,
  searchHelp,
  searchWords,
} from './search';
import { FAQ, MANUAL } from './topics';

describe('normalizeSearchText', () => {
  it.each([
    ['Día', 'dia'],
    ['ÁÉÍÓÚ ñandú Ü', 'aeiou nandu u'],
    ['¿Cómo doy un TURNO?', '¿como doy un turno?'],
    // precomposed and decomposed accents fold alike
    ['Mart\u0069\u0301n', 'martin'],
    ['', ''],
  ])('%j → %j', (text, normal) => {
    expect(normalizeSearchText(text)).toBe(normal);
  });
});

describe('searchWords', () => {
  it.each([
    ['  sala   Turno ', ['sala', 'turno']],
    ['\tdía\n', ['dia']],
    ['   ', []],
    ['', []],
  ])('%j → %j', (search, words) => {
    expect(searchWords(search)).toEqual(words);
  });
});

describe('matching', () => {
  const text = normalizeSearchText('¿Cómo funciona la sala de espera? Tocá el turno y "Llegó".');
  it.each([
    ['', true],
    ['sala', true],
    ['SALA espera', true],
    ['turno sala', true], // any order
    ['sala feriado', false], // every word must occur
    ['llego', true],
    ['fun', true], // inside a word
  ])('%j → %s', (search, found) => {
    expect(matchesWords(searchWords(search), text)).toBe(found);
  });

  it('finds "día" when "dia" is typed, in questions and in manual sections', () => {
    const found = searchHelp(helpIndex('ADMIN'), 'dia');
    expect(found.faq.map((entry) => entry.q)).toContain('¿Por qué no aparecen horarios libres un día?');
    expect(found.manual.map((section) => section.id)).toContain('agenda');
  });

  it('with the words sala and turno, finds only topics holding both', () => {
    const index = helpIndex('ADMIN');
    const holds = (text: string, word: string) => normalizeSearchText(text).includes(word);
    const both = (text: string) => holds(text, 'sala') && holds(text, 'turno');
    const found = searchHelp(index, 'sala turno');
    expect(found.faq.map((entry) => entry.q)).toEqual(
      FAQ.filter((entry) => both(`${entry.q} ${entry.a}`)).map((entry) => entry.q),
    );
    // "Sala de espera" speaks of the waiting room without the word turno
    expect(searchHelp(index, 'sala').manual.map((section) => section.id)).toContain('sala');
    expect(found.manual.map((section) => section.id)).not.toContain('sala');
    expect(found.manual.length).toBeGreaterThan(0);
  });
});

describe('topics by role', () => {
  it.each<[Role, number, number]>([
    ['ADMIN', 28, 8],
    ['SECRETARIA', 19, 6],
    ['MEDICO', 14, 6],
  ])('an empty search shows %s %i questions and %i manual sections', (role, questions, sections) => {
    const found = searchHelp(helpIndex(role), '');
    expect(found.faq).toHaveLength(questions);
    expect(found.manual).toHaveLength(sections);
  });

  it('keeps the tables in their order for every role', () => {
    const found = searchHelp(helpIndex('MEDICO'), '');
    const order = found.faq.map((entry) => FAQ.indexOf(entry));
    expect(order).toEqual([...order].sort((a, b) => a - b));
    expect(searchHelp(helpIndex('ADMIN'), '').manual.map((section) => section.id)).toEqual(
      MANUAL.map((section) => section.id),
    );
  });

  it('shows the professional-only question to administration and hides the desk ones from professionals', () => {
    const question = '¿Puedo dar turnos desde mi usuario de profesional?';
    const questions = (role: Role) => searchHelp(helpIndex(role), '').faq.map((entry) => entry.q);
    expect(questions('ADMIN')).toContain(question);
    expect(questions('MEDICO')).toContain(question);
    expect(questions('SECRETARIA')).not.toContain(question);
    expect(questions('MEDICO')).not.toContain('¿Cómo doy un turno?');
  });
});

describe('answersStartOpen', () => {
  it.each([
    ['', 0, false],
    ['', 22, false],
    ['   ', 2, false],
    ['sala', 1, true],
    ['sala', 3, true],
    ['sala', 4, false],
    ['nada', 0, true],
  ])('search %j with %i matches → %s', (search, matches, open) => {
    expect(answersStartOpen(search, matches)).toBe(open);
  });
});
