import { describe, expect, it } from 'vitest';

import { freeProfessionals, rowProfessionals, sortMembers, type MemberRow, type ProfessionalRow } from './users';

const professionals: ProfessionalRow[] = [
  { id: 'p1', firstName: 'Laura', lastName: 'Gómez', active: true },
  { id: 'p2', firstName: 'Pablo', lastName: 'Ibarra', active: true },
  { id: 'p3', firstName: 'Inés', lastName: 'Vidal', active: false },
  { id: 'p4', firstName: 'Ana', lastName: 'Paz', active: true },
];

describe('free professionals', () => {
  it('are the active ones no active member holds, whatever the member\'s role', () => {
    const members: MemberRow[] = [
      { id: 'u1', fullName: 'Dueña', role: 'ADMIN', active: true, dueno: true, professionalId: 'p1' },
      { id: 'u2', fullName: 'Pablo', role: 'MEDICO', active: false, professionalId: 'p2' },
      { id: 'u3', fullName: 'Sec', role: 'SECRETARIA', active: true, professionalId: null },
    ];
    expect(freeProfessionals(professionals, members).map((p) => p.id)).toEqual(['p2', 'p4']);
  });
});

describe('the people table', () => {
  it('lists active people first, then by name; the owner gets no special place', () => {
    const members: MemberRow[] = [
      { id: 'u1', fullName: 'Zoe Dueña', active: true, dueno: true },
      { id: 'u2', fullName: 'Ánibal Baja', active: false },
      { id: 'u3', fullName: 'Ñoño Paz', active: true },
      { id: 'u4', fullName: 'Nora Sosa', active: true },
      { id: 'u5', fullName: 'Beto Alta', active: true },
    ];
    expect(sortMembers(members).map((m) => m.fullName)).toEqual([
      'Beto Alta',
      'Nora Sosa',
      'Ñoño Paz',
      'Zoe Dueña',
      'Ánibal Baja',
    ]);
  });

  it('offers a professional user their own professional and the free ones, in id order', () => {
    const free = [professionals[1], professionals[3]];
    const member: MemberRow = { id: 'u9', role: 'MEDICO', active: true, professionalId: 'p1' };
    expect(rowProfessionals(member, professionals, free).map((p) => p.id)).toEqual(['p1', 'p2', 'p4']);
    const lost: MemberRow = { id: 'u8', role: 'MEDICO', active: false, professionalId: 'p4' };
    expect(rowProfessionals(lost, professionals, free).map((p) => p.id)).toEqual(['p2', 'p4']);
  });
});
