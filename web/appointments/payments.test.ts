import { describe, expect, it } from 'vitest';

import { Timestamp } from '../store';
import { changedSinceClose, closeLine, differenceText, mayVoid, paymentConcept } from './cashDesk';
import { missingOf, needsOf, recordedLine } from './coverage';
import { moneyFromCents, pesosFromCents } from './money';
import { copayCents, paidText, paymentLines, typedAmount } from './payments';

describe('money in cents', () => {
  it('writes whole cents the Argentine way, the cents only when there are any', () => {
    const cases: [number, string][] = [
      [300000, '3.000'],
      [300050, '3.000,50'],
      [5, '0,05'],
      [0, '0'],
      [-10050, '-100,50'],
      [123456789, '1.234.567,89'],
    ];
    for (const [cents, text] of cases) expect(pesosFromCents(cents), String(cents)).toBe(text);
    expect(moneyFromCents(300000)).toBe('$ 3.000');
    expect(typedAmount(300050)).toBe('3000,50');
    expect(typedAmount(300000)).toBe('3000');
  });
});

describe('an appointment paid at the desk', () => {
  const at = Timestamp.fromMillis(Date.parse('2026-02-27T13:42:00Z'));
  it('reads the lines the core keeps and words each one', () => {
    const lines = paymentLines({
      id: 'a1',
      payments: [{ id: 'p1', amountCents: 300000, method: 'EFECTIVO', at, memberName: 'Marta' }, 'basura', { id: 5 }],
    });
    expect(lines).toHaveLength(1);
    expect(paidText(lines[0]!)).toBe('Cobrado $ 3.000 en efectivo · 10:42 · Marta');
    expect(paidText({ id: 'p2', amountCents: 150, method: 'MERCADO_PAGO', at: null, memberName: '' })).toBe(
      'Cobrado $ 1,50 por Mercado Pago',
    );
  });

  it('takes the booked copay in cents, none for zero or a missing one', () => {
    expect(copayCents({ id: 'a', copay: 1500.5 })).toBe(150050);
    expect(copayCents({ id: 'a', copay: 0 })).toBeNull();
    expect(copayCents({ id: 'a', copay: null })).toBeNull();
  });
});

describe('the coverage the detail asks for', () => {
  const insurers = [{ id: 'pami', name: 'PAMI', requiresOrder: true, requiresAuthorization: true }];
  it('asks what the insurer needs and the visit lacks', () => {
    const visit = { id: 'a', insurerId: 'pami', memberNumber: '9', orderNumber: ' ', authorization: 'X1' };
    expect(missingOf(visit, needsOf(visit, insurers))).toEqual(['order']);
    expect(missingOf({ id: 'b', insurerId: 'gone' }, needsOf({ id: 'b', insurerId: 'gone' }, insurers))).toEqual([
      'memberNumber',
    ]);
    expect(missingOf({ id: 'c' }, needsOf({ id: 'c' }, insurers))).toEqual([]);
    expect(recordedLine({ id: 'd', orderNumber: '77', plan: '210' })).toBe('Orden 77 · Plan 210');
  });
});

describe('the day cash words', () => {
  const close = {
    id: 'c',
    date: '2026-02-27',
    memberId: 'u',
    memberName: 'Marta',
    time: '18:00',
    countedCents: 440000,
    expectedCents: 450050,
    differenceCents: -10050,
    payments: 3,
  };
  it('tells the close and its difference', () => {
    expect(closeLine(close)).toBe('Cerrada a las 18:00: contaste $ 4.400 · esperado $ 4.500,50 · faltan $ 100,50');
    expect(differenceText(2000)).toBe('sobran $ 20');
    expect(differenceText(0)).toBe('sin diferencia');
    expect(changedSinceClose(450050, close)).toBe(false);
    expect(changedSinceClose(460050, close)).toBe(true);
    expect(changedSinceClose(0, null)).toBe(false);
    expect(paymentConcept({ patientName: null, note: 'Seña' })).toBe('Seña');
  });

  it('offers a void to Administración and to whoever took it before closing', () => {
    const payment = { id: 'p', memberId: 'u', voided: false } as Parameters<typeof mayVoid>[0];
    const open = { own: { memberId: 'u', cashCents: 0, close: null } } as unknown as Parameters<typeof mayVoid>[1];
    const closed = { own: { memberId: 'u', cashCents: 0, close } } as unknown as Parameters<typeof mayVoid>[1];
    expect(mayVoid(payment, open, 'u', false)).toBe(true);
    expect(mayVoid(payment, closed, 'u', false)).toBe(false);
    expect(mayVoid(payment, open, 'otro', false)).toBe(false);
    expect(mayVoid(payment, closed, 'admin', true)).toBe(true);
    expect(mayVoid({ ...payment, voided: true }, open, 'u', true)).toBe(false);
  });
});
