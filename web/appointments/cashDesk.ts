// The day's cash as "Caja del día" words it: a close ("Contaste $ 4.400 · esperado $ 4.500,50 ·
// faltan $ 100,50"), what a payment is for, and who may void one. The core adds everything up in
// whole cents and decides; these are presentation only.

import type { CashClose, CashPaymentRow, CashReportData } from './contract.gen';
import { moneyFromCents } from './money';

/** "faltan $ 100,50", "sobran $ 20", "sin diferencia". */
export function differenceText(cents: number): string {
  if (cents === 0) return 'sin diferencia';
  return cents < 0 ? `faltan ${moneyFromCents(-cents)}` : `sobran ${moneyFromCents(cents)}`;
}

/** "Cerrada a las 18:00: contaste $ 4.400 · esperado $ 4.500,50 · faltan $ 100,50". */
export function closeLine(close: CashClose): string {
  return `Cerrada a las ${close.time}: contaste ${moneyFromCents(close.countedCents)} · esperado ${moneyFromCents(
    close.expectedCents,
  )} · ${differenceText(close.differenceCents)}`;
}

/** Whether the cash changed after its newest close (a late payment or a void). */
export function changedSinceClose(cashCents: number, close: CashClose | null): boolean {
  return close !== null && close.expectedCents !== cashCents;
}

/** What a payment is for: its patient, its note, or both. */
export function paymentConcept(payment: Pick<CashPaymentRow, 'patientName' | 'note'>): string {
  return [payment.patientName, payment.note].filter((part) => typeof part === 'string' && part !== '').join(' · ');
}

/**
 * Whether the person may void the payment: Administración any; whoever took it, one of their own
 * while their cash of that day is not closed. The core checks it again.
 */
export function mayVoid(payment: CashPaymentRow, report: CashReportData, uid: string, admin: boolean): boolean {
  if (payment.voided) return false;
  if (admin) return true;
  return payment.memberId === uid && report.own.close === null;
}

/** "1 cobro", "3 cobros". */
export function paymentCount(n: number): string {
  return n === 1 ? '1 cobro' : `${n} cobros`;
}
