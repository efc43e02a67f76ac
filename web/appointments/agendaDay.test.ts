import { describe, expect, test } from 'vitest';

import { Timestamp } from '../store';
import {
  agendaColumns,
  agendaReach,
  besideOverbook,
  dayFigures,
  dayRangeSpans,
  sortProfessionals,
  waitClass,
  waitingMinutes,
  waitingRoom,
} from './agendaDay';
import type { Appointment, Professional } from './records';

const at = (millis: number) => Timestamp.fromMillis(millis);
// 2026-03-02 (a Monday) 09:00 in the practice zone
const NINE = Date.UTC(2026, 2, 2, 12, 0);
const MIN = 60_000;

const professionals: Professional[] = [
  { id: 'z', firstName: 'Ana', lastName: 'Zapata' },
  { id: 'a2', firstName: 'Martín', lastName: 'Álvarez' },
  { id: 'g', firstName: 'Laura', lastName: 'gómez' },
  { id: 'a1', firstName: 'Bruno', lastName: 'Alvarez' },
];

describe('professionals in last-name order', () => {
  test('accents and capitals do not count; the first name breaks a tie', () => {
    expect(sortProfessionals(professionals).map((p) => p.id)).toEqual(['a1', 'a2', 'g', 'z']);
  });
});

describe('how far the agenda reaches', () => {
  const sorted = sortProfessionals(professionals);
  test.each([
    ['front desk', { role: 'SECRETARIA', solo: false }, { professionalId: null, noAppointments: false, sidePanels: true, canBook: true }, 4],
    ['administration', { role: 'ADMIN', solo: false }, { professionalId: null, noAppointments: false, sidePanels: true, canBook: true }, 4],
    ['a linked professional', { role: 'MEDICO', professionalId: 'g', solo: false }, { professionalId: 'g', noAppointments: false, sidePanels: false, canBook: true }, 1],
    ['a professional without link', { role: 'MEDICO', solo: false }, { professionalId: null, noAppointments: true, sidePanels: false, canBook: false }, 4],
    ['front desk working alone', { role: 'SECRETARIA', solo: true }, { professionalId: 'a1', noAppointments: false, sidePanels: true, canBook: true }, 1],
    ['front desk linked, working alone', { role: 'SECRETARIA', professionalId: 'z', solo: true }, { professionalId: 'z', noAppointments: false, sidePanels: true, canBook: true }, 1],
    ['a linked professional working alone', { role: 'MEDICO', professionalId: 'g', solo: true }, { professionalId: 'g', noAppointments: false, sidePanels: true, canBook: true }, 1],
  ] as const)('%s', (_, session, reach, columns) => {
    const got = agendaReach(session, sorted);
    expect(got).toEqual(reach);
    expect(agendaColumns(sorted, got)).toHaveLength(columns);
  });
});

describe('the day', () => {
  const day: Appointment[] = [
    { id: '1', status: 'RESERVADO' },
    { id: '2', status: 'EN_SALA' },
    { id: '3', status: 'ATENDIDO' },
    { id: '4', status: 'AUSENTE' },
    { id: '5', status: 'CANCELADO_PACIENTE' },
    { id: '6', status: 'CANCELADO_CONSULTORIO' },
    { id: '7', status: 'EN_ATENCION' },
  ];
  test('figures count every appointment that is not cancelled', () => {
    expect(dayFigures(day)).toEqual({ booked: 5, waiting: 1, attended: 1, absent: 1 });
  });

  test('the waiting room: earliest arrival first, no arrival first of all, ties in start order', () => {
    const waiting: Appointment[] = [
      { id: 'late', status: 'EN_SALA', arrivedAt: at(NINE + 10 * MIN) },
      { id: 'none-a', status: 'EN_SALA' },
      { id: 'early', status: 'EN_SALA', arrivedAt: at(NINE) },
      { id: 'gone', status: 'EN_ATENCION', arrivedAt: at(NINE - MIN) },
      { id: 'none-b', status: 'EN_SALA' },
      { id: 'tie', status: 'EN_SALA', arrivedAt: at(NINE) },
    ];
    expect(waitingRoom(waiting).map((a) => a.id)).toEqual(['none-a', 'none-b', 'early', 'tie', 'late']);
  });

  test('the range takes the rules of the weekday and the cards', () => {
    const columns: Professional[] = [
      { id: 'g', schedule: [{ weekday: 1, start: '09:00', end: '13:00' }, { weekday: 2, start: '07:00', end: '22:00' }] },
    ];
    const card: Appointment = { id: 'c', startsAt: at(NINE + 4 * 60 * MIN), endsAt: at(NINE + 4 * 60 * MIN + 20 * MIN) };
    expect(dayRangeSpans(columns, '2026-03-02', [card])).toEqual([
      { start: 540, end: 780 },
      { start: 780, end: 800 },
    ]);
  });
});

describe('waiting time', () => {
  test.each([
    [null, 0, 'wait'],
    [NINE + MIN, 0, 'wait'],
    [NINE - 14 * MIN - 29_000, 14, 'wait'],
    [NINE - 14 * MIN - 30_000, 15, 'wait warn'],
    [NINE - 29 * MIN, 29, 'wait warn'],
    [NINE - 30 * MIN, 30, 'wait late'],
    [NINE - 95 * MIN, 95, 'wait late'],
  ])('arrived at %j: %d minutes, %j', (arrived, minutes, style) => {
    expect(waitingMinutes(arrived, NINE)).toBe(minutes);
    expect(waitClass(minutes)).toBe(style);
  });
});

describe('cards beside an overbook', () => {
  const minute = (hhmm: string) => Number(hhmm.slice(0, 2)) * 60 + Number(hhmm.slice(3)) - 9 * 60;
  const card = (id: string, start: string, end: string, isOverbook = false): Appointment => ({
    id,
    isOverbook,
    startsAt: at(NINE + minute(start) * MIN),
    endsAt: at(NINE + minute(end) * MIN),
  });
  test('a regular card that shares time with an overbook keeps the left part; others the whole width', () => {
    const cards = [
      card('rojas', '09:00', '09:15'),
      card('ramirez', '09:15', '09:30'),
      card('ruiz', '10:00', '10:15'),
      // 5 minutes long, but drawn over 20: it reaches the next card's name too
      card('st', '09:10', '09:15', true),
    ];
    expect([...besideOverbook(cards)].sort()).toEqual(['ramirez', 'rojas']);
    expect(besideOverbook(cards.slice(0, 3)).size).toBe(0);
  });
});
