import { describe, expect, test } from 'vitest';

import { Timestamp } from '../store';
import { sheetPages } from './daySheet';
import type { Appointment, Professional } from './records';

// 2026-03-02 (a Monday) 09:00 in the practice zone
const NINE = Date.UTC(2026, 2, 2, 12, 0);
const MIN = 60_000;

const columns: Professional[] = [
  { id: 'g', firstName: 'Laura', lastName: 'Gómez', specialties: ['Kinesiología', 'Deportología'] },
  { id: 'z', firstName: 'Ana', lastName: 'Zapata' },
];

function appt(id: string, minute: number, fields: Partial<Appointment> = {}): Appointment {
  return {
    id,
    professionalId: 'g',
    patientName: `Paciente, ${id}`,
    patientDni: '30111222',
    startsAt: Timestamp.fromMillis(NINE + minute * MIN),
    status: 'RESERVADO',
    ...fields,
  };
}

describe("the day's sheet", () => {
  const day = [
    appt('late', 60),
    appt('st', 30, { isOverbook: true }),
    appt('reg', 30, { status: 'EN_SALA' }),
    appt('gone', 0, { status: 'CANCELADO_PACIENTE' }),
    appt('first', 0, {
      patientPhone: '+5491122223333',
      typeName: 'Consulta',
      insurerName: 'OSDE',
      memberNumber: 'A-12',
      reason: 'Dolor lumbar',
      status: 'AUSENTE',
    }),
  ];

  test('a page per column in column order, an empty one included, headed as the agenda heads it', () => {
    const pages = sheetPages(columns, day);
    expect(pages.map((page) => [page.professional, page.specialties, page.rows.length])).toEqual([
      ['Laura Gómez', 'Kinesiología, Deportología', 4],
      ['Ana Zapata', '', 0],
    ]);
    expect(pages[1]?.figures).toBe('0 turnos · 0 en sala · 0 atendidos · 0 ausentes');
  });

  test('rows in start order without the cancelled, a regular one before an overbook at its time', () => {
    const [page] = sheetPages(columns, day);
    expect(page?.rows.map((row) => `${row.time}${row.overbook ? ' ST' : ''} ${row.id}`)).toEqual([
      '09:00 first',
      '09:30 reg',
      '09:30 ST st',
      '10:00 late',
    ]);
    // the figures count the column's whole day, the cancelled one left out of the booked
    expect(page?.figures).toBe('4 turnos · 1 en sala · 0 atendidos · 1 ausentes');
  });

  test("a row's texts", () => {
    const [page] = sheetPages(columns, day);
    expect(page?.rows[0]).toEqual({
      id: 'first',
      time: '09:00',
      overbook: false,
      patient: 'Paciente, first',
      dni: '30111222',
      phone: '+5491122223333',
      type: 'Consulta',
      coverage: ['OSDE', 'A-12'],
      reason: 'Dolor lumbar',
      status: 'Ausente',
    });
    expect(page?.rows[1]).toMatchObject({ phone: '', type: '', coverage: [], reason: '', status: 'En sala' });
  });
});
