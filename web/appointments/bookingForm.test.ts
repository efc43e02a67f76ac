import { describe, expect, test } from 'vitest';

import {
  bookingProblem,
  bookingStart,
  insurerWarning,
  matchLabel,
  patientCoverage,
  pickStart,
  professionalLabel,
  startingProfessional,
  typeInUse,
  typeLabel,
  typesFor,
} from './bookingForm';
import type { Patient, Professional } from './records';

const SLOTS = ['2026-03-02T09:00:00-03:00', '2026-03-02T10:30:00-03:00', '2026-03-02T10:45:00-03:00'];

describe('the start chosen after loading the free starts', () => {
  test.each([
    ['the chosen one, still offered', SLOTS[2], '10:30', SLOTS[2]],
    ['the default time when the chosen one went', '2026-03-02T11:00:00-03:00', '10:30', SLOTS[1]],
    ['the default time when none was chosen', '', '10:30', SLOTS[1]],
    ['nothing when the default time is taken', '', '10:15', ''],
    ['nothing without a default time', '', undefined, ''],
  ])('%s', (_, chosen, defaultTime, picked) => {
    expect(pickStart(SLOTS, chosen, defaultTime)).toBe(picked);
  });
});

describe('"Dar turno" refuses in this order', () => {
  test.each([
    ['no start at all', { start: '', patientChosen: false, newPatient: null }, 'Elegí un horario.'],
    ['no patient', { start: SLOTS[0]!, patientChosen: false, newPatient: null }, 'Elegí o cargá un paciente.'],
    ['a new patient without surname', { start: SLOTS[0]!, patientChosen: false, newPatient: { firstName: 'Ana', lastName: '  ' } }, 'Completá nombre y apellido del paciente.'],
    ['a new patient with both names', { start: SLOTS[0]!, patientChosen: false, newPatient: { firstName: 'Ana', lastName: 'Sol' } }, null],
    ['a chosen patient', { start: SLOTS[0]!, patientChosen: true, newPatient: null }, null],
  ])('%s', (_, checks, problem) => {
    expect(bookingProblem(checks)).toBe(problem);
  });

  test.each([
    [true, '10:30', '', '2026-03-02T10:30:00-03:00'],
    [true, '', SLOTS[0]!, ''],
    [false, '10:30', SLOTS[0]!, SLOTS[0]],
    [false, '10:30', '', ''],
  ])('overbook %s at %j with %j chosen starts at %j', (overbook, time, chosen, start) => {
    expect(bookingStart(overbook, '2026-03-02', time, chosen)).toBe(start);
  });
});

describe('lists and their entries', () => {
  const types = [
    { id: 'control', name: 'Control', durationMin: 15 },
    { id: 'kine', name: 'Sesión', durationMin: 30, professionalId: 'g' },
    { id: 'other', name: 'Otro', durationMin: 20, professionalId: 'z' },
  ];
  test('types of every professional and the chosen one’s own', () => {
    expect(typesFor(types, 'g').map((type) => type.id)).toEqual(['control', 'kine']);
    expect(typesFor(types, 'x').map((type) => type.id)).toEqual(['control']);
    expect(typeLabel(types[1]!)).toBe('Sesión (30 min)');
  });

  test.each([
    ['', 'control'],
    ['kine', 'kine'],
    ['other', 'control'],
  ])('chosen type %j is used as %j', (chosen, used) => {
    expect(typeInUse(typesFor(types, 'g'), chosen)).toBe(used);
    expect(typeInUse([], chosen)).toBe('');
  });

  test('professional entries and the starting one', () => {
    const pros: Professional[] = [
      { id: 'g', firstName: 'Laura', lastName: 'Gómez', specialties: ['Kinesiología', 'Deportología'] },
      { id: 'z', firstName: 'Ana', lastName: 'Zapata', specialties: [] },
    ];
    expect(pros.map(professionalLabel)).toEqual(['Gómez, Laura — Kinesiología, Deportología', 'Zapata, Ana']);
    expect(startingProfessional({ role: 'SECRETARIA' }, 'z', pros)).toBe('z');
    expect(startingProfessional({ role: 'SECRETARIA' }, undefined, pros)).toBe('g');
    expect(startingProfessional({ role: 'MEDICO', professionalId: 'z' }, 'g', pros)).toBe('z');
  });
});

describe('the chosen patient', () => {
  const ioma: Patient = {
    id: '30111222',
    dni: '30111222',
    firstName: 'María',
    lastName: 'Pérez',
    insurerId: 'ioma',
    insurerName: 'IOMA',
    isPrivate: false,
  };
  const gomez: Professional = { id: 'g', lastName: 'Gómez', insurers: { osde: { name: 'OSDE' } } };

  test.each([
    ['an insurer the professional does not take', ioma, 'Según la configuración, Gómez no atiende IOMA. Verificá antes de dar el turno.'],
    ['without the insurer’s name', { ...ioma, insurerName: null }, 'Según la configuración, Gómez no atiende esa obra social. Verificá antes de dar el turno.'],
    ['an insurer the professional takes', { ...ioma, insurerId: 'osde' }, null],
    ['a private patient', { ...ioma, isPrivate: true }, null],
    ['no insurer id', { ...ioma, insurerId: null }, null],
  ])('%s', (_, patient, warning) => {
    expect(insurerWarning(patient, gomez)).toBe(warning);
  });

  test.each([
    [{ isPrivate: true, insurerName: null }, 'Particular'],
    [{ isPrivate: false, insurerName: 'IOMA' }, 'IOMA'],
    [{ isPrivate: false, insurerName: null }, 'Sin cobertura'],
  ])('coverage %j', (fields, text) => {
    expect(patientCoverage({ ...ioma, ...fields })).toBe(text);
  });

  test('a match reads surname, names, DNI and insurer or "Particular"', () => {
    expect(matchLabel(ioma)).toBe('Pérez, María · DNI 30111222 · IOMA');
    expect(matchLabel({ ...ioma, insurerName: null })).toBe('Pérez, María · DNI 30111222 · Particular');
  });
});
