import { describe, expect, test } from 'vitest';

import { Timestamp } from '../store';
import {
  editorCopy,
  insurersLine,
  licencesLine,
  linkedUser,
  type MemberRow,
  newProfessional,
  type ProfessionalRow,
  recordToSave,
  sortProfessionals,
  userLabel,
} from './professionals';

describe('the list', () => {
  test('shows active professionals first, each group by last name in Spanish order', () => {
    const rows: ProfessionalRow[] = [
      { id: 'a', lastName: 'Zapata', active: true },
      { id: 'b', lastName: 'Álvarez', active: false },
      { id: 'c', lastName: 'Ñañez', active: true },
      { id: 'd', lastName: 'Nuñez', active: true },
      { id: 'e', lastName: 'Ortiz' },
      { id: 'f', lastName: 'Acosta', active: true },
    ];
    expect(sortProfessionals(rows).map((row) => row.lastName)).toEqual([
      'Acosta',
      'Nuñez',
      'Ñañez',
      'Zapata',
      'Álvarez',
      'Ortiz',
    ]);
  });

  test.each([
    [{}, '', '—'],
    [
      { licenseNational: 'MN 1', licenseProvincial: 'MP 2', insurers: { osde: { name: 'OSDE' }, pami: { name: 'PAMI' } } },
      'MN 1 · MP 2',
      'OSDE, PAMI',
    ],
    [{ licenseNational: '', licenseProvincial: 'MP 2' }, 'MP 2', '—'],
  ])('%j shows licences %j and insurers %j', (professional, licences, insurers) => {
    expect(licencesLine(professional)).toBe(licences);
    expect(insurersLine(professional)).toBe(insurers);
  });

  test('the linked user is the active professional user with the smallest id', () => {
    const members: MemberRow[] = [
      { id: 'u-9', role: 'MEDICO', active: true, professionalId: 'p1', email: 'ana@x.com', fullName: 'Ana' },
      { id: 'u-5', role: 'MEDICO', active: true, professionalId: 'p1', email: '', fullName: 'Ana Paz' },
      { id: 'u-1', role: 'MEDICO', active: false, professionalId: 'p1' },
      { id: 'u-2', role: 'ADMIN', active: true, professionalId: 'p1' },
    ];
    const user = linkedUser(members, 'p1');
    expect(user?.id).toBe('u-5');
    expect(userLabel(user!)).toBe('Ana Paz');
    expect(userLabel(members[0]!)).toBe('ana@x.com');
    expect(linkedUser(members, 'p2')).toBeNull();
  });
});

describe('the editor copy', () => {
  test('is the stored document without its id, changed without touching the stored one', () => {
    const createdAt = Timestamp.fromMillis(5);
    const stored: ProfessionalRow = {
      id: 'p1',
      firstName: 'Ana',
      lastName: 'Paz',
      specialties: ['Clínica'],
      schedule: [{ weekday: 1, start: '09:00', end: '13:00', slotMin: 15, maxOverbooks: 1, validFrom: '2026-03-01' }],
      insurers: { osde: { name: 'OSDE', copay: 0 } },
      legajo: '12',
      createdAt,
    };
    const copy = editorCopy(stored);
    expect(copy).not.toHaveProperty('id');
    expect(copy.legajo).toBe('12');
    expect(copy.createdAt).toBe(createdAt);
    copy.schedule[0]!.start = '10:00';
    copy.insurers.osde!.copay = 500;
    expect(stored.schedule![0]!.start).toBe('09:00');
    expect(stored.insurers!.osde!.copay).toBe(0);
  });

  test('a new professional starts with the first colour, active, taking online bookings', () => {
    expect(editorCopy(null)).toEqual(newProfessional());
    expect(newProfessional()).toMatchObject({ color: '#0f766e', active: true, onlineBooking: true, schedule: [] });
  });

  test('sends the specialties text cut at every comma', () => {
    expect(recordToSave(newProfessional(), ' a , , b ').specialties).toEqual([' a ', ' ', ' b ']);
  });
});
