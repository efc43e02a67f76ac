import { describe, expect, it } from 'vitest';

import { Timestamp } from '../store';
import { exceptionSpans } from './agendaDay';
import { confirmationHoursOf, isUnconfirmed, replyOf } from './replies';
import { occurrenceText, seriesCount } from './SeriesGroup';

const HOUR = 3_600_000;
const start = Date.parse('2030-03-04T13:00:00Z'); // 10:00 in Buenos Aires
const at = (status: string) => ({ id: 'a', status, startsAt: Timestamp.fromMillis(start) });

describe("the patient's answer and the confirmation point", () => {
  it('reads the answer from the status', () => {
    expect(replyOf('CONFIRMADO')).toBe('Confirmó');
    expect(replyOf('CANCELADO_PACIENTE')).toBe('Canceló');
    expect(replyOf('CANCELADO_CONSULTORIO')).toBeNull();
    expect(replyOf('RESERVADO')).toBeNull();
  });

  it.each([
    ['before the point', 'RESERVADO', 72, start - 73 * HOUR, false],
    ['at the point', 'RESERVADO', 72, start - 72 * HOUR, true],
    ['an hour before', 'RESERVADO', 72, start - HOUR, true],
    ['once it started', 'RESERVADO', 72, start, false],
    ['confirmed', 'CONFIRMADO', 72, start - HOUR, false],
    ['not asked', 'RESERVADO', 0, start - HOUR, false],
  ])('%s', (_what, status, hours, now, unconfirmed) => {
    expect(isUnconfirmed(at(status), hours, now)).toBe(unconfirmed);
  });

  it('takes the hours only as a positive number', () => {
    expect(confirmationHoursOf({ settings: { confirmationHoursBefore: 48 } })).toBe(48);
    expect(confirmationHoursOf({ settings: { confirmationHoursBefore: '48' } })).toBe(0);
    expect(confirmationHoursOf(null)).toBe(0);
  });
});

describe('blocks and extra hours on a day of the grid', () => {
  const ts = (iso: string) => Timestamp.fromMillis(Date.parse(iso));
  const exceptions = [
    // 2030-03-04 09:00–11:00 in Buenos Aires, p1's
    { id: 'b', kind: 'BLOQUEO', professionalId: 'p1', reason: 'Congreso', startsAt: ts('2030-03-04T12:00:00Z'), endsAt: ts('2030-03-04T14:00:00Z') },
    // the whole practice, from the 3rd to the end of the 5th
    { id: 'all', kind: 'BLOQUEO', startsAt: ts('2030-03-03T03:00:00Z'), endsAt: ts('2030-03-06T03:00:00Z') },
    { id: 'x', kind: 'EXTRA', professionalId: 'p1', startsAt: ts('2030-03-04T20:00:00Z'), endsAt: ts('2030-03-04T22:00:00Z') },
    { id: 'other', kind: 'BLOQUEO', professionalId: 'p2', startsAt: ts('2030-03-04T12:00:00Z'), endsAt: ts('2030-03-04T14:00:00Z') },
  ];
  it("cuts each to the day, the professional's and everyone's", () => {
    expect(exceptionSpans(exceptions, 'p1', '2030-03-04')).toEqual({
      blocks: [
        { start: 540, end: 660, reason: 'Congreso' },
        { start: 0, end: 1440, reason: '' },
      ],
      extras: [{ start: 1020, end: 1140 }],
    });
    expect(exceptionSpans(exceptions, 'p1', '2030-03-06')).toEqual({ blocks: [], extras: [] });
  });
});

describe("a series' count and its times in words", () => {
  it.each([
    ['10', 10],
    [' 52 ', 52],
    ['53', null],
    ['0', null],
    ['diez', null],
    ['', null],
  ])('%j', (typed, count) => {
    expect(seriesCount(typed)).toBe(count);
  });
  it('writes a start as the dialog lists it', () => {
    expect(occurrenceText('2030-03-04T10:00:00-03:00')).toBe('lun 4/3 10:00');
  });
});
