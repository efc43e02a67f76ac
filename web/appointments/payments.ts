// Payments as the screens word them: the five ways to pay, the line a payment reads in the
// agenda's detail ("Cobrado $ 3.000 en efectivo · 10:42 · Marta Sosa") and the copay still to
// take. Amounts travel as typed texts and come back in whole cents; the core parses, checks and
// adds them up.

import type { PaymentMethod } from './contract.gen';
import { Timestamp } from '../store';
import { clockText } from '../ui/practiceTime';
import { moneyFromCents } from './money';
import type { Appointment } from './records';

export const PAYMENT_METHODS: readonly { method: PaymentMethod; label: string; phrase: string }[] = [
  { method: 'EFECTIVO', label: 'Efectivo', phrase: 'en efectivo' },
  { method: 'TRANSFERENCIA', label: 'Transferencia', phrase: 'por transferencia' },
  { method: 'DEBITO', label: 'Débito', phrase: 'con débito' },
  { method: 'CREDITO', label: 'Crédito', phrase: 'con crédito' },
  { method: 'MERCADO_PAGO', label: 'Mercado Pago', phrase: 'por Mercado Pago' },
];

export function methodLabel(method: string): string {
  return PAYMENT_METHODS.find((each) => each.method === method)?.label ?? method;
}

/** One of an appointment's payments, as its line on the appointment holds it. */
export interface PaymentLine {
  id: string;
  amountCents: number;
  method: string;
  at: number | null;
  memberName: string;
}

/** The appointment's payments that stand; lines of another shape are left out. */
export function paymentLines(appointment: Appointment): PaymentLine[] {
  const lines = Array.isArray(appointment.payments) ? appointment.payments : [];
  return lines.flatMap((line): PaymentLine[] => {
    if (typeof line !== 'object' || line === null) return [];
    const { id, amountCents, method, at, memberName } = line as Record<string, unknown>;
    if (typeof id !== 'string' || typeof amountCents !== 'number' || typeof method !== 'string') return [];
    return [
      {
        id,
        amountCents,
        method,
        at: at instanceof Timestamp ? at.toMillis() : null,
        memberName: typeof memberName === 'string' ? memberName : '',
      },
    ];
  });
}

/** "Cobrado $ 3.000 en efectivo · 10:42 · Marta Sosa". */
export function paidText(line: PaymentLine): string {
  const phrase = PAYMENT_METHODS.find((each) => each.method === line.method)?.phrase ?? line.method;
  const parts = [`Cobrado ${moneyFromCents(line.amountCents)} ${phrase}`];
  if (line.at !== null) parts.push(clockText(line.at));
  if (line.memberName) parts.push(line.memberName);
  return parts.join(' · ');
}

/** The copay booked with the appointment, in whole cents; null when it has none. */
export function copayCents(appointment: Appointment): number | null {
  const copay = appointment.copay;
  return typeof copay === 'number' && Number.isFinite(copay) && copay > 0 ? Math.round(copay * 100) : null;
}

/** The copay as the amount field starts with: "3000" or "3000,50". */
export function typedAmount(cents: number): string {
  const whole = Math.trunc(cents / 100);
  const rest = cents % 100;
  return rest === 0 ? String(whole) : `${whole},${String(rest).padStart(2, '0')}`;
}
