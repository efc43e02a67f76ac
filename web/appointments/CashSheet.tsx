// The day's cash on paper: the practice, the day and whose cash it is, the totals by method and
// by professional, each person's close, every payment with the voided ones marked, and lines to
// sign for who hands the cash over and who receives it. Its own render root, hidden on screen,
// laid out by the day sheet's print style sheet.

import './daySheet.css';

import { render } from 'preact';
import { useEffect } from 'preact/hooks';

import type { CashReportData } from './contract.gen';
import { closeLine, paymentConcept, paymentCount } from './cashDesk';
import { moneyFromCents } from './money';
import { usePrintRoot } from './printRoot';

export function CashSheet({ practiceName, report, whose }: { practiceName: string; report: CashReportData; whose: string }) {
  const host = usePrintRoot('day-sheet cash-sheet');
  useEffect(() => {
    render(
      <section class="sheet-page">
        <header class="sheet-head">
          <p class="sheet-practice">{practiceName}</p>
          <div class="sheet-title">
            <h1>Caja del día</h1>
            <p class="sheet-date">{report.dateLabel}</p>
          </div>
          <p class="sheet-specialties">{whose}</p>
        </header>
        <table class="sheet-table cash-totals">
          <tbody>
            {report.byMethod.map((method) => (
              <tr key={method.method}>
                <td>{method.label}</td>
                <td>{paymentCount(method.count)}</td>
                <td class="num">{moneyFromCents(method.cents)}</td>
              </tr>
            ))}
            <tr class="cash-total-row">
              <td>Total</td>
              <td>{paymentCount(report.count)}</td>
              <td class="num">{moneyFromCents(report.totalCents)}</td>
            </tr>
          </tbody>
        </table>
        {report.voids.count > 0 && (
          <p class="sheet-note">
            Anulados: {paymentCount(report.voids.count)} por {moneyFromCents(report.voids.cents)}, fuera del total.
          </p>
        )}
        {report.people.map((person) => (
          <p key={person.memberId} class="sheet-note">
            <strong>{person.name}</strong>: {paymentCount(person.count)} · {moneyFromCents(person.cents)} · efectivo{' '}
            {moneyFromCents(person.cashCents)} · {person.close ? closeLine(person.close) : 'Sin cerrar'}
          </p>
        ))}
        <table class="sheet-table">
          <thead>
            <tr>
              <th>Hora</th>
              <th>Paciente o concepto</th>
              <th>Profesional</th>
              <th>Medio</th>
              <th>Cobró</th>
              <th class="num">Importe</th>
            </tr>
          </thead>
          <tbody>
            {report.payments.map((payment) => (
              <tr key={payment.id} class={payment.voided ? 'sheet-voided' : undefined}>
                <td class="col-fixed">{payment.time}</td>
                <td>
                  {paymentConcept(payment)}
                  {payment.voided && ` — ANULADO: ${payment.voidReason ?? ''}`}
                </td>
                <td class="col-fixed">{payment.professionalName ?? ''}</td>
                <td class="col-fixed">{payment.methodLabel}</td>
                <td class="col-fixed">{payment.memberName}</td>
                <td class="num col-fixed">{moneyFromCents(payment.amountCents)}</td>
              </tr>
            ))}
          </tbody>
        </table>
        <footer class="sheet-foot sheet-signatures">
          <span>Entregó: ______________________</span>
          <span>Recibió: ______________________</span>
        </footer>
      </section>,
      host,
    );
  }, [host, report, practiceName, whose]);
  return null;
}
