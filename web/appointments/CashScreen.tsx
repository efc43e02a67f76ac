// "Caja del día": what was taken on one day — the front desk and each professional their own,
// Administración everyone's or one person's — by method, by professional and by person, with
// every payment listed (a voided one struck through, with who voided it and why), "+ Cobro sin
// turno" for what is sold without an appointment, and "Cerrar la caja": the cash counted in the
// drawer against the cash payments that stand, and the difference. The core adds up and keeps
// everything; the screen asks again after each change and every few seconds, since other
// computers take payments too. "🖨 Imprimir" prints the day's cash.

import './insurerReport.css';
import './cashDesk.css';

import { useCallback, useEffect, useMemo, useState } from 'preact/hooks';

import { DateField } from '../ui/DateField';
import { errorText } from '../ui/errorText';
import { usePromptDialog } from '../ui/PromptDialog';
import type { Session } from '../ui/session';
import { TextField } from '../ui/TextField';
import { showToast } from '../ui/toast';
import { todayInPractice } from '../ui/practiceTime';
import { hostCall, liveCollection, liveDocument } from '../store';
import type { CashPaymentRow, CashReportData } from './contract.gen';
import { sortProfessionals } from './agendaDay';
import { changedSinceClose, closeLine, differenceText, mayVoid, paymentConcept, paymentCount } from './cashDesk';
import { CashSheet } from './CashSheet';
import { moneyFromCents } from './money';
import { PaymentDialog } from './PaymentDialog';
import { drawWaitingSheets } from './printRoot';
import { PRACTICE_PATH, PROFESSIONALS, textOf, type Professional } from './records';

// Payments come from other computers too: the day is asked again this often while shown.
const REFRESH_MS = 15_000;

export function CashScreen({ session }: { session: Session }) {
  const admin = session.role === 'ADMIN';
  const [date, setDate] = useState(() => todayInPractice());
  const [person, setPerson] = useState('');
  const [everyone, setEveryone] = useState<CashReportData | null>(null);
  const [report, setReport] = useState<CashReportData | null>(null);
  const [failure, setFailure] = useState<string | null>(null);
  const [asked, setAsked] = useState(0);
  const [selling, setSelling] = useState(false);
  const prompt = usePromptDialog();
  const professionals = liveCollection<Professional>(PROFESSIONALS);
  const practice = liveDocument<{ name?: unknown }>(PRACTICE_PATH);
  const again = useCallback(() => setAsked((n) => n + 1), []);

  useEffect(() => {
    const timer = window.setInterval(again, REFRESH_MS);
    return () => window.clearInterval(timer);
  }, [again]);

  useEffect(() => {
    let shown = true;
    const wanted = admin && person ? person : null;
    Promise.all([
      hostCall('cashReport', { date }),
      wanted ? hostCall('cashReport', { date, memberId: wanted }) : Promise.resolve(null),
    ])
      .then(([all, one]) => {
        if (!shown) return;
        setFailure(null);
        setEveryone(all);
        setReport(one ?? all);
      })
      .catch((error: unknown) => shown && setFailure(errorText(error)));
    return () => {
      shown = false;
    };
  }, [date, person, admin, asked]);

  const voidOne = async (payment: CashPaymentRow) => {
    const reason = await prompt.ask({
      title: 'Anular cobro',
      text: `¿Anular el cobro de ${moneyFromCents(payment.amountCents)}${payment.patientName ? ` de ${payment.patientName}` : ''}? El cobro queda registrado como anulado. Motivo:`,
      ok: 'Anular cobro',
      dismiss: 'Volver',
      danger: true,
    });
    if (reason === null) return;
    try {
      await hostCall('voidPayment', { paymentId: payment.id, reason });
      showToast('Cobro anulado');
    } catch (error) {
      showToast(errorText(error));
    }
    again();
  };

  const shownPeople = everyone?.people ?? [];
  const whose = !admin
    ? `Caja de ${session.user.displayName || session.user.email}`
    : person
      ? `Caja de ${shownPeople.find((each) => each.memberId === person)?.name ?? ''}`
      : 'Todas las personas';
  const choices = useMemo(
    () => sortProfessionals(professionals.data).map((each) => ({ id: each.id, name: `${textOf(each.lastName)}, ${textOf(each.firstName)}` })),
    [professionals.data],
  );
  const today = todayInPractice();

  return (
    <div class="stack cash-screen" data-screen="caja">
      <div class="section-head">
        <h2>Caja del día</h2>
      </div>
      <div class="report-controls">
        <label class="field">
          <span class="field-label">Día</span>
          <DateField class="date-field" value={date} max={today} onValue={setDate} />
        </label>
        {admin && (
          <label class="field">
            <span class="field-label">Persona</span>
            <select value={person} onChange={(event) => setPerson(event.currentTarget.value)}>
              <option value="">Todas las personas</option>
              {shownPeople.map((each) => (
                <option key={each.memberId} value={each.memberId}>
                  {each.name}
                </option>
              ))}
            </select>
          </label>
        )}
        <span class="report-actions">
          <button type="button" class="primary" onClick={() => setSelling(true)}>
            + Cobro sin turno
          </button>
          <button
            type="button"
            class="print-button"
            disabled={report === null}
            onClick={() => {
              drawWaitingSheets();
              window.print();
            }}
          >
            🖨 Imprimir
          </button>
        </span>
      </div>
      {failure && <p class="error">{failure}</p>}
      {report && (
        <>
          <p class="report-total">
            <strong>{report.dateLabel}</strong> · {whose}
          </p>
          <div class="cash-cards">
            <section class="card cash-card cash-summary" aria-label="Lo cobrado">
              <h3>Cobrado</h3>
              <p class="cash-big">{moneyFromCents(report.totalCents)}</p>
              <p class="muted">{paymentCount(report.count)}</p>
              <dl class="cash-methods">
                {report.byMethod.map((method) => (
                  <div key={method.method} class={method.count === 0 ? 'none' : undefined}>
                    <dt>{method.label}</dt>
                    <dd>{moneyFromCents(method.cents)}</dd>
                  </div>
                ))}
              </dl>
              {report.voids.count > 0 && (
                <p class="muted small">
                  Anulados: {paymentCount(report.voids.count)} por {moneyFromCents(report.voids.cents)}, fuera del total.
                </p>
              )}
            </section>
            {date <= today && (
              <CloseCard date={date} cashCents={everyone?.own.cashCents ?? report.own.cashCents} close={everyone?.own.close ?? report.own.close} onClosed={again} />
            )}
          </div>
          {admin && !person && report.people.length > 0 && (
            <section class="report-block">
              <h3>Por persona</h3>
              <div class="table-wrap">
                <table class="table">
                  <thead>
                    <tr>
                      <th>Persona</th>
                      <th>Cobros</th>
                      <th class="num">Total</th>
                      <th class="num">Efectivo</th>
                      <th>Cierre</th>
                    </tr>
                  </thead>
                  <tbody>
                    {report.people.map((each) => (
                      <tr key={each.memberId}>
                        <td>{each.name}</td>
                        <td>{each.count}</td>
                        <td class="num">{moneyFromCents(each.cents)}</td>
                        <td class="num">{moneyFromCents(each.cashCents)}</td>
                        <td>
                          {each.close ? (
                            <span class={each.close.differenceCents === 0 ? undefined : 'warn'}>{closeLine(each.close)}</span>
                          ) : (
                            <span class="muted">Sin cerrar</span>
                          )}
                          {changedSinceClose(each.cashCents, each.close) && <span class="warn"> · cambió después del cierre</span>}
                        </td>
                      </tr>
                    ))}
                  </tbody>
                </table>
              </div>
            </section>
          )}
          {report.byProfessional.length > 0 && (
            <section class="report-block">
              <h3>Por profesional</h3>
              <div class="table-wrap">
                <table class="table">
                  <thead>
                    <tr>
                      <th>Profesional</th>
                      <th>Cobros</th>
                      <th class="num">Total</th>
                    </tr>
                  </thead>
                  <tbody>
                    {report.byProfessional.map((each) => (
                      <tr key={each.professionalId ?? ''}>
                        <td>{each.name}</td>
                        <td>{each.count}</td>
                        <td class="num">{moneyFromCents(each.cents)}</td>
                      </tr>
                    ))}
                  </tbody>
                </table>
              </div>
            </section>
          )}
          <section class="report-block">
            <h3>Cobros</h3>
            {report.payments.length === 0 ? (
              <p class="muted">Todavía no hay cobros este día.</p>
            ) : (
              <div class="table-wrap">
                <table class="table cash-payments">
                  <thead>
                    <tr>
                      <th>Hora</th>
                      <th>Paciente o concepto</th>
                      <th>Profesional</th>
                      <th>Medio</th>
                      <th>Cobró</th>
                      <th class="num">Importe</th>
                      <th />
                    </tr>
                  </thead>
                  <tbody>
                    {report.payments.map((payment) => (
                      <tr key={payment.id} class={payment.voided ? 'voided' : undefined}>
                        <td class="nowrap">{payment.time}</td>
                        <td>
                          {paymentConcept(payment)}
                          {payment.voided && (
                            <span class="void-note">
                              Anulado {payment.voidTime ?? ''} por {payment.voidedByName ?? ''}: {payment.voidReason ?? ''}
                            </span>
                          )}
                        </td>
                        <td>{payment.professionalName ?? ''}</td>
                        <td class="nowrap">{payment.methodLabel}</td>
                        <td>{payment.memberName}</td>
                        <td class="num nowrap amount">{moneyFromCents(payment.amountCents)}</td>
                        <td class="row-actions">
                          {mayVoid(payment, report, session.user.uid, admin) && (
                            <button type="button" class="link" onClick={() => void voidOne(payment)}>
                              Anular
                            </button>
                          )}
                        </td>
                      </tr>
                    ))}
                  </tbody>
                </table>
              </div>
            )}
          </section>
          <CashSheet practiceName={textOf(practice?.name)} report={report} whose={whose} />
        </>
      )}
      {selling && <PaymentDialog professionals={choices} onClose={() => setSelling(false)} onPaid={again} />}
      {prompt.dialog}
    </div>
  );
}

interface CloseCardProps {
  date: string;
  cashCents: number;
  close: CashReportData['own']['close'];
  onClosed: () => void;
}

// "Tu caja": the caller's own cash of the day, and its close.
function CloseCard({ date, cashCents, close, onClosed }: CloseCardProps) {
  const [counted, setCounted] = useState('');
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState('');
  const closeCash = async (event: Event) => {
    event.preventDefault();
    if (busy) return;
    setError('');
    setBusy(true);
    try {
      const closed = await hostCall('closeCash', { date, counted });
      setCounted('');
      showToast(`Caja cerrada: ${differenceText(closed.differenceCents)}`);
      onClosed();
    } catch (failure) {
      setError(errorText(failure));
    } finally {
      setBusy(false);
    }
  };
  const changed = changedSinceClose(cashCents, close);
  return (
    <section class="card cash-card cash-close" aria-label="Tu caja">
      <h3>Tu caja</h3>
      <p>
        Efectivo esperado: <strong class="cash-expected">{moneyFromCents(cashCents)}</strong>
      </p>
      {close ? (
        <p class={`cash-closed${close.differenceCents === 0 ? '' : ' warn'}`}>{closeLine(close)}</p>
      ) : (
        <p class="muted">Todavía no la cerraste.</p>
      )}
      {changed && <p class="warn small">Hubo cobros o anulaciones después del cierre: cerrala de nuevo.</p>}
      {(!close || changed) && (
        <form class="cash-close-form" onSubmit={closeCash}>
          <TextField label="Efectivo contado ($)" value={counted} onValue={setCounted} placeholder="0" />
          <button type="submit" class="primary" disabled={busy || counted.trim() === ''} aria-busy={busy}>
            {busy ? 'Cerrando…' : 'Cerrar la caja'}
          </button>
        </form>
      )}
      {error && (
        <p class="error" role="alert">
          {error}
        </p>
      )}
    </section>
  );
}
