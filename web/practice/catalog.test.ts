import { describe, expect, it } from 'vitest';

import {
  durationChoices,
  insurerCells,
  insurerForm,
  sortInsurers,
  typeCells,
  typeForm,
  type InsurerRow,
  type ProfessionalRow,
} from './catalog';

const insurer = (id: string, name: string, active: boolean, plans: unknown = []): InsurerRow => ({
  id,
  name,
  plans,
  requiresAuthorization: false,
  active,
});

describe('the insurers table', () => {
  it('puts active insurers first, each group by name in the practice language', () => {
    const rows = [
      insurer('a', 'Swiss Medical', true),
      insurer('b', 'IOMA', false),
      insurer('c', 'Ñandú Salud', true),
      insurer('d', 'Avalian', false),
      insurer('e', 'Nobis', true),
      insurer('f', 'Óptima', true),
    ];
    expect(sortInsurers(rows).map((row) => row.name)).toEqual([
      'Nobis',
      'Ñandú Salud',
      'Óptima',
      'Swiss Medical',
      'Avalian',
      'IOMA',
    ]);
  });

  it('shows plans joined, "—" for none, and the flags in words', () => {
    expect(insurerCells({ ...insurer('o', 'OSDE', true, ['210', '310']), requiresAuthorization: true })).toEqual({
      name: 'OSDE',
      plans: '210, 310',
      authorization: 'Sí',
      needs: '—',
      state: 'Activa',
    });
    expect(
      insurerCells({ ...insurer('p', 'PAMI', true), requiresOrder: true, requiresSignature: true, requiresToken: 'sí' }),
    ).toMatchObject({ needs: 'Orden o bono, firma' });
    expect(insurerCells(insurer('p', 'PAMI', false, 'no es una lista'))).toMatchObject({
      plans: '—',
      authorization: 'No',
      state: 'Inactiva',
    });
  });

  it('opens a stored insurer with its plans as one text', () => {
    expect(insurerForm(insurer('osde', 'OSDE', true, ['210', '310']))).toEqual({
      id: 'osde',
      name: 'OSDE',
      plans: '210, 310',
      requiresAuthorization: false,
      requiresOrder: false,
      requiresToken: false,
      requiresSignature: false,
      active: true,
    });
  });
});

describe('the appointment types', () => {
  const professionals: ProfessionalRow[] = [
    { id: 'p1', firstName: 'Laura', lastName: 'Gómez', active: false },
    { id: 'p2', firstName: 'Pablo', lastName: 'Ibarra', active: true },
  ];

  it('offers a stored duration that is not among the choices in its place', () => {
    expect(durationChoices(25)).toEqual([10, 15, 20, 25, 30, 40, 45, 60, 90, 120]);
    expect(durationChoices(30)).toEqual([10, 15, 20, 30, 40, 45, 60, 90, 120]);
    expect(durationChoices(undefined)).toEqual([10, 15, 20, 30, 40, 45, 60, 90, 120]);
  });

  it('edits the whole stored record, fields the form does not show included, without its id', () => {
    const form = typeForm({ id: 't1', name: 'Kinesio', durationMin: 25, color: '#abc', active: true });
    expect(form).toEqual({ id: 't1', record: { name: 'Kinesio', durationMin: 25, color: '#abc', active: true } });
  });

  it('names the professional, even one deactivated, and "Todos" for none or one not found', () => {
    const cells = (professionalId?: string) =>
      typeCells({ id: 't', name: 'X', durationMin: 30, professionalId, onlineBookable: true, active: false }, professionals);
    expect(cells('p1')).toEqual({
      name: 'X',
      duration: '30 min',
      professional: 'Gómez, Laura',
      online: 'Sí',
      state: 'Inactivo',
    });
    expect(cells(undefined).professional).toBe('Todos');
    expect(cells('p9').professional).toBe('Todos');
  });
});
