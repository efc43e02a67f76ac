import { expect, test } from 'vitest';

import { Timestamp } from '../store';
import { cardMeta, cardStatusWords, cardTooltip, coverageText, hoursText, identityLine } from './appointmentText';
import type { Appointment } from './records';
import { actionsFor } from './status';

const NINE = Date.UTC(2026, 2, 2, 12, 0);
const base: Appointment = {
  id: 'x',
  patientName: 'Pérez, María',
  patientDni: '30111222',
  status: 'EN_SALA',
  startsAt: Timestamp.fromMillis(NINE),
  endsAt: Timestamp.fromMillis(NINE + 20 * 60_000),
};

test.each([
  ['insurer, number and copay', { insurerName: 'OSDE', memberNumber: 'A-12', copay: 2500 }, 'OSDE · A-12 · copago $2.500'],
  ['a copay with decimals', { insurerName: 'IOMA', copay: 1234.5 }, 'IOMA · copago $1.234,5'],
  ['a copay of zero', { insurerName: 'OSDE', copay: 0 }, 'OSDE · copago $0'],
  ['no data', { insurerName: null, copay: null }, 'Sin datos'],
  ['private', { insurerName: 'Particular' }, 'Particular'],
])('coverage with %s', (_, fields, text) => {
  expect(coverageText({ ...base, ...fields })).toBe(text);
});

test.each([
  [{ patientPhone: '+5491122223333' }, 'DNI 30111222 · +5491122223333'],
  [{ patientPhone: null }, 'DNI 30111222'],
])('identity line %j', (fields, text) => {
  expect(identityLine({ ...base, ...fields })).toBe(text);
});

test.each([
  [{ typeName: 'Control', insurerName: 'OSDE' }, 'Control · OSDE'],
  [{ typeName: null, insurerName: 'Particular' }, 'Particular'],
  [{ typeName: 'Control', insurerName: null }, 'Control'],
])('card meta %j', (fields, text) => {
  expect(cardMeta({ ...base, ...fields })).toBe(text);
});

test.each([
  [{}, ' — En sala'],
  [{ status: 'CANCELADO_PACIENTE' }, ' — Canceló el paciente'],
  [{ isOverbook: true, status: 'CONFIRMADO' }, ' — Confirmado · Sobreturno'],
])('a card %j tells its status in words: %j', (fields, words) => {
  expect(cardStatusWords({ ...base, ...fields })).toBe(words);
});

test('tooltip and hours', () => {
  expect(cardTooltip(base)).toBe('09:00 Pérez, María — En sala');
  expect(hoursText(base)).toBe('09:00–09:20');
});

test.each([
  ['RESERVADO', ['Confirmó', 'Llegó', 'Ausente', 'Mover turno', 'Cancelar turno']],
  ['CONFIRMADO', ['Llegó', 'Ausente', 'Mover turno', 'Cancelar turno']],
  ['EN_SALA', ['Hacer pasar', 'Deshacer llegada', 'Mover turno', 'Cancelar turno']],
  ['EN_ATENCION', ['Finalizar']],
  ['ATENDIDO', []],
  ['AUSENTE', ['Llegó', 'Mover turno', 'Cancelar turno']],
  ['CANCELADO_PACIENTE', []],
  ['CANCELADO_CONSULTORIO', []],
])('buttons for %s today', (status, labels) => {
  expect(actionsFor(status, '2026-03-02', '2026-03-02').map((action) => action.label)).toEqual(labels);
});

// Tomorrow nobody arrives, is called in or finishes; yesterday's may still be marked absent.
test.each([
  ['RESERVADO', '2026-03-03', ['Confirmó', 'Mover turno', 'Cancelar turno']],
  ['RESERVADO', '2026-03-01', ['Confirmó', 'Ausente', 'Mover turno', 'Cancelar turno']],
  ['AUSENTE', '2026-03-03', ['Mover turno', 'Cancelar turno']],
  ['EN_SALA', '2026-03-01', ['Deshacer llegada', 'Mover turno', 'Cancelar turno']],
  ['EN_ATENCION', '2026-03-03', []],
])('buttons for %s on %s', (status, localDate, labels) => {
  expect(actionsFor(status, localDate, '2026-03-02').map((action) => action.label)).toEqual(labels);
});
