import { describe, expect, test } from 'vitest';

import { Timestamp } from '../store';
import { absencesText, agendaMissing, insurerChoices, patientForm, planChoices, sameForm, visitDate } from './patientCard';
import type { Insurer, Patient } from './records';

const stored: Patient = {
  id: '30111222',
  dni: '30111222',
  firstName: 'María',
  lastName: 'Pérez',
  phoneE164: '+5491122223333',
  email: null,
  insurerId: 'osde',
  insurerName: 'OSDE',
  plan: '310',
  memberNumber: 'A-12',
  isPrivate: false,
  whatsappOptInAt: Timestamp.fromMillis(1000),
};

describe("the card's form", () => {
  test('starts from the stored fields; nulls read as blanks', () => {
    expect(patientForm(stored)).toEqual({
      firstName: 'María',
      lastName: 'Pérez',
      phone: '+5491122223333',
      email: '',
      insurerId: 'osde',
      plan: '310',
      memberNumber: 'A-12',
      whatsappConsent: true,
    });
  });

  test.each([
    ['a private patient has no insurer chosen', { isPrivate: true }, { insurerId: '' }],
    ['no consent time, no consent', { whatsappOptInAt: null }, { whatsappConsent: false }],
  ] as const)('%s', (_, change, expected) => {
    expect(patientForm({ ...stored, ...change })).toMatchObject(expected);
  });

  test('a change of any field counts', () => {
    const form = patientForm(stored);
    expect(sameForm(form, { ...form })).toBe(true);
    expect(sameForm(form, { ...form, whatsappConsent: false })).toBe(false);
    expect(sameForm(form, { ...form, email: ' ' })).toBe(false);
  });
});

describe('insurers offered', () => {
  const active: Insurer[] = [
    { id: 'osde', name: 'OSDE', plans: ['210', '310'] },
    { id: 'ioma', name: 'IOMA' },
  ];
  test.each([
    ['an active insurer is not repeated', stored, ['osde', 'ioma']],
    ['a private patient adds nothing', { ...stored, isPrivate: true, insurerId: 'vieja' }, ['osde', 'ioma']],
    ["the patient's insurer no longer active is kept", { ...stored, insurerId: 'vieja', insurerName: 'Vieja' }, ['osde', 'ioma', 'vieja']],
  ] as const)('%s', (_, patient, ids) => {
    expect(insurerChoices(active, patient).map((choice) => choice.id)).toEqual(ids);
  });

  test("a plan the insurer no longer lists stays offered", () => {
    const [osde] = insurerChoices(active, stored);
    expect(planChoices(osde, '310')).toEqual(['210', '310']);
    expect(planChoices(osde, 'Oro')).toEqual(['210', '310', 'Oro']);
    expect(planChoices(undefined, '')).toEqual([]);
  });
});

describe('how a visit reads', () => {
  test.each([
    ['2026-03-02', 'lun 02/03/2026'],
    ['2026-03-08', 'dom 08/03/2026'],
    ['2026-02-31', ''],
    [null, ''],
  ] as const)('%s', (localDate, text) => {
    expect(visitDate({ localDate })).toBe(text);
  });

  test.each([
    [undefined, 'Sin ausencias'],
    [0, 'Sin ausencias'],
    [1, '1 ausencia'],
    [3, '3 ausencias'],
  ] as const)('absences %s', (count, text) => {
    expect(absencesText(count)).toBe(text);
  });
});

describe('"Ver en la agenda"', () => {
  const GOMEZ = { id: 'gomez', firstName: 'Laura', lastName: 'Gómez' };
  const row = { id: 'a1', localDate: '2026-03-02', professionalId: 'ferreyra', professionalName: 'Ferreyra, Julián' } as never;
  test.each([
    { case: 'a column of the agenda', view: { columns: [GOMEZ, { id: 'ferreyra' }], solo: false, ownOnly: false }, why: null },
    {
      case: 'an inactive professional',
      view: { columns: [GOMEZ], solo: false, ownOnly: false },
      why: 'Ese turno es con Ferreyra, Julián, que no está activo: la agenda no lo muestra.',
    },
    {
      case: 'a practice working alone',
      view: { columns: [GOMEZ], solo: true, ownOnly: false },
      why: 'Ese turno es con Ferreyra, Julián: el consultorio trabaja como profesional independiente y la agenda muestra solo a Gómez, Laura.',
    },
    {
      case: "a professional's own agenda",
      view: { columns: [GOMEZ], solo: false, ownOnly: true },
      why: 'Ese turno es con Ferreyra, Julián: tu agenda muestra solo tus turnos.',
    },
  ])('with $case says why it cannot show it: $why', ({ view, why }) => {
    expect(agendaMissing(row, view)).toBe(why);
  });
});

