// The side column's "Turno" card: the selected appointment's detail, the buttons that move it to
// its next status, and its notices; a hint on how to start when nothing is selected. A failed
// action shows its message here. The patient's name opens the patient's card. Its billing rows
// say what was recorded for the insurer and what is still missing ("Completar…"), and what was
// paid ("Copago $ 3.000 — Cobrar", "Cobrado $ 3.000 en efectivo · 10:42 · Marta").

import type { ComponentChildren } from 'preact';

import type { WaitlistMatch } from './contract.gen';
import { useNow } from './agendaClock';
import { waitingMinutes } from './agendaDay';
import { FreedTimeOffers, type FreedTime } from './FreedTimeOffers';
import { coverageText, hoursText, identityLine } from './appointmentText';
import { AUTHORIZATION_TEXT } from './bookingForm';
import { missingLine, missingOf, recordedLine } from './coverage';
import { moneyFromCents } from './money';
import { copayCents, paidText, paymentLines } from './payments';
import type { CoverageNeeds } from './contract.gen';
import { NoticesPanel } from './NoticesPanel';
import { todayInPractice } from '../ui/practiceTime';
import { millisOf, textOf, type Appointment, type Practice, type Professional } from './records';
import { isUnconfirmed, replyOf, UNCONFIRMED } from './replies';
import { actionsFor, isCancelled, seriesActionsFor, statusLabel, type StatusAction } from './status';

interface DetailCardProps {
  appointment: Appointment | null;
  error: string;
  busy: boolean;
  onAction: (appointment: Appointment, action: StatusAction) => void;
  showNotices: boolean;
  practice: Practice | null;
  professional: Professional | undefined;
  onOpenPatient: (dni: string) => void;
  /** The appointment's insurer asks for an authorization beforehand. */
  authorization: boolean;
  /** What the appointment's insurer pays it only with. */
  needs: CoverageNeeds;
  /** Opens the coverage form; null when the person may not record it. */
  onCoverage: ((appointment: Appointment) => void) | null;
  /** Opens "Cobrar"; null when the person may not take this appointment's payments. */
  onPay: ((appointment: Appointment) => void) | null;
  /** "Pedir confirmación hasta … horas antes"; 0 when the practice does not ask. */
  confirmationHours: number;
  /** "Dar el turno" of a freed time to an entry of the waiting list; null where not offered. */
  onGiveFreed: ((time: FreedTime, entry: WaitlistMatch) => Promise<void>) | null;
}

const BUTTON_CLASS = { normal: undefined, primary: 'primary', danger: 'danger' } as const;

export function DetailCard(props: DetailCardProps) {
  const { appointment, error, busy, onAction, showNotices, practice, professional, onOpenPatient, authorization } = props;
  const { needs, onCoverage, onPay } = props;
  const freed = appointment ? freedTimeOf(appointment) : null;
  return (
    <section class="card turno-card" aria-label="Turno">
      <h2>Turno</h2>
      {error && (
        <p class="error" role="alert">
          {error}
        </p>
      )}
      {appointment ? (
        <>
          {/* the tour frames the detail and its buttons: the whole card with its notices is
              taller than a small window */}
          <div class="detail" data-tour="detalle">
            <AppointmentDetail
              appointment={appointment}
              onOpenPatient={onOpenPatient}
              authorization={authorization}
              confirmationHours={props.confirmationHours}
            >
              <BillingRows appointment={appointment} needs={needs} onCoverage={onCoverage} onPay={onPay} busy={busy} />
            </AppointmentDetail>
            <div class="actions status-actions">
              {[
                ...actionsFor(textOf(appointment.status), textOf(appointment.localDate), todayInPractice()),
                ...(appointment.seriesId ? seriesActionsFor(textOf(appointment.status)) : []),
              ].map((action) => (
                <button
                  key={action.label}
                  type="button"
                  class={BUTTON_CLASS[action.style]}
                  disabled={busy}
                  onClick={() => onAction(appointment, action)}
                >
                  {action.label}
                </button>
              ))}
            </div>
          </div>
          {freed && <FreedIfAhead time={freed} onGive={props.onGiveFreed} />}
          {showNotices && <NoticesPanel appointment={appointment} practice={practice} professional={professional} />}
        </>
      ) : (
        <p class="muted">Tocá un turno para ver el detalle. Tocá un espacio libre para dar un turno.</p>
      )}
    </section>
  );
}

/**
 * The time a cancelled appointment gave back: its professional, start and length; or that of an
 * absence marked before the time began, which still holds the time (it is given as an overbook).
 */
export function freedTimeOf(appointment: Appointment): FreedTime | null {
  const status = textOf(appointment.status);
  if (isCancelled(status)) return appointmentTime(appointment);
  if (status !== 'AUSENTE') return null;
  const time = appointmentTime(appointment);
  return time && { ...time, held: true };
}

/** An appointment's professional, start and length; null when they are not readable. */
export function appointmentTime(appointment: Appointment): FreedTime | null {
  const start = millisOf(appointment.startsAt);
  const end = millisOf(appointment.endsAt);
  const professionalId = textOf(appointment.professionalId);
  if (start === null || end === null || !professionalId) return null;
  return { professionalId, startsAt: start, durationMin: Math.round((end - start) / 60_000), typeId: appointment.typeId ?? null };
}

// Offered while the time is still ahead; the clock's tick takes the offer away once it begins.
function FreedIfAhead({ time, onGive }: { time: FreedTime; onGive: DetailCardProps['onGiveFreed'] }) {
  if (useNow() >= time.startsAt) return null;
  return <FreedTimeOffers time={time} onGive={onGive ? (entry) => onGive(time, entry) : undefined} />;
}

interface AppointmentDetailProps {
  appointment: Appointment;
  onOpenPatient: (dni: string) => void;
  authorization: boolean;
  confirmationHours: number;
  /** Rows after the appointment's own. */
  children?: ComponentChildren;
}

const ANSWERABLE = ['RESERVADO', 'CONFIRMADO', 'CANCELADO_PACIENTE'];

function AppointmentDetail({ appointment, onOpenPatient, authorization, confirmationHours, children }: AppointmentDetailProps) {
  const dni = textOf(appointment.patientDni);
  const status = textOf(appointment.status);
  const typeName = textOf(appointment.typeName);
  const reason = textOf(appointment.reason);
  const cancelReason = textOf(appointment.cancelReason);
  return (
    <>
      {dni ? (
        <button type="button" class="link detail-name" title="Ver ficha del paciente" onClick={() => onOpenPatient(dni)}>
          {textOf(appointment.patientName)}
        </button>
      ) : (
        <p class="detail-name">{textOf(appointment.patientName)}</p>
      )}
      <p class="muted detail-identity">{identityLine(appointment)}</p>
      <dl class="detail-rows">
        <dt>Horario</dt>
        <dd>
          {hoursText(appointment)}
          {appointment.isOverbook === true && <span class="tag keep-case">Sobreturno</span>}
        </dd>
        <dt>Profesional</dt>
        <dd>{textOf(appointment.professionalName)}</dd>
        {typeof appointment.seriesIndex === 'number' && typeof appointment.seriesCount === 'number' && (
          <>
            <dt>Serie</dt>
            <dd class="series-place">
              {appointment.seriesIndex} de {appointment.seriesCount}
            </dd>
          </>
        )}
        {typeName && (
          <>
            <dt>Tipo</dt>
            <dd>{typeName}</dd>
          </>
        )}
        <dt>Cobertura</dt>
        <dd>
          {coverageText(appointment)}
          {authorization && <span class="warn small authorization"> · {AUTHORIZATION_TEXT}</span>}
        </dd>
        {reason && (
          <>
            <dt>Motivo</dt>
            <dd>{reason}</dd>
          </>
        )}
        <dt>Estado</dt>
        <dd>
          <span class={`badge tone-${status}`}>{statusLabel(status)}</span>
          {status === 'EN_SALA' && <WaitedFor arrivedAt={millisOf(appointment.arrivedAt)} />}
        </dd>
        {ANSWERABLE.includes(status) && (
          <>
            <dt>Respuesta</dt>
            <dd>
              <Reply appointment={appointment} confirmationHours={confirmationHours} />
            </dd>
          </>
        )}
        {cancelReason && (
          <>
            <dt>Motivo cancelación</dt>
            <dd>{cancelReason}</dd>
          </>
        )}
        {children}
      </dl>
    </>
  );
}

function Reply({ appointment, confirmationHours }: { appointment: Appointment; confirmationHours: number }) {
  const now = useNow();
  const reply = replyOf(textOf(appointment.status));
  if (reply) return <span class={`reply reply-${reply === 'Confirmó' ? 'yes' : 'no'}`}>{reply}</span>;
  if (isUnconfirmed(appointment, confirmationHours, now)) return <span class="tag unconfirmed-tag">{UNCONFIRMED}</span>;
  return <span class="muted">Todavía no respondió</span>;
}

function WaitedFor({ arrivedAt }: { arrivedAt: number | null }) {
  return <span class="detail-wait"> · espera {waitingMinutes(arrivedAt, useNow())} min</span>;
}

interface BillingRowsProps {
  appointment: Appointment;
  needs: CoverageNeeds;
  onCoverage: ((appointment: Appointment) => void) | null;
  onPay: ((appointment: Appointment) => void) | null;
  busy: boolean;
}

// "Para facturar" (an insurer's visit) and "Cobro"; a cancelled appointment has neither.
function BillingRows({ appointment, needs, onCoverage, onPay, busy }: BillingRowsProps) {
  const status = textOf(appointment.status);
  if (status === 'CANCELADO_PACIENTE' || status === 'CANCELADO_CONSULTORIO') return null;
  const billed = textOf(appointment.insurerId) !== '';
  const missing = missingOf(appointment, needs);
  const recorded = recordedLine(appointment);
  const paid = paymentLines(appointment);
  const copay = copayCents(appointment);
  return (
    <>
      {billed && (
        <>
          <dt>Para facturar</dt>
          <dd class="coverage-row">
            {recorded && <span class="coverage-recorded">{recorded}</span>}
            {missing.length > 0 && <span class="warn coverage-missing">{missingLine(missing)}</span>}
            {!recorded && missing.length === 0 && <span class="muted">Completo</span>}
            {onCoverage && (
              <button type="button" class="link" disabled={busy} onClick={() => onCoverage(appointment)}>
                {missing.length > 0 ? 'Completar…' : 'Corregir…'}
              </button>
            )}
          </dd>
        </>
      )}
      <dt>Cobro</dt>
      <dd class="payment-row">
        {paid.map((line) => (
          <span key={line.id} class="paid-line">
            {paidText(line)}
          </span>
        ))}
        {paid.length === 0 && copay !== null && (
          <span class="copay-due">
            Copago {moneyFromCents(copay)}
            {onPay && ' — '}
          </span>
        )}
        {onPay && (
          <button type="button" class={paid.length === 0 && copay !== null ? 'primary small-button' : 'link'} disabled={busy} onClick={() => onPay(appointment)}>
            {paid.length > 0 ? 'Cobrar otro importe…' : copay !== null ? 'Cobrar' : 'Cobrar…'}
          </button>
        )}
        {!onPay && paid.length === 0 && copay === null && <span class="muted">Sin cobros</span>}
      </dd>
    </>
  );
}
