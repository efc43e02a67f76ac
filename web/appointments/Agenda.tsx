// The agenda: one day of the practice, one column per professional, the day's figures, the
// selected appointment's detail with its actions and notices, and the waiting room; the patient's
// card, opened from the patient's name; the round of notices ("📨 Avisos"); and the day's sheet,
// which "🖨 Imprimir" prints. A time freed by a cancellation or a move is offered to the waiting
// list; a booking for a patient on the list offers to take them off it. A professional's agenda
// shows who waits for them, with "Hacer pasar". It
// reads through live bindings only (the practice, the active professionals, the day's
// appointments) and changes appointments only through the core's commands.

import './agenda.css';

import { useCallback, useEffect, useMemo, useRef, useState } from 'preact/hooks';

import { useConfirmDialog } from '../ui/ConfirmDialog';
import { errorText } from '../ui/errorText';
import { usePromptDialog } from '../ui/PromptDialog';
import type { Session } from '../ui/session';
import { hostCall, liveCollection, liveDocument } from '../store';
import { ACTIVE_ONLY } from './agendaReads';
import { AgendaActionsContext, type AgendaActions, type NewAppointmentDefaults } from './agendaActions';
import { AgendaClock, AgendaClockContext } from './agendaClock';
import {
  agendaColumns,
  agendaReach,
  dayFigures,
  dayRangeSpans,
  shownAppointments,
  sortProfessionals,
  type ExceptionRecord,
} from './agendaDay';
import { AgendaToolbar } from './AgendaToolbar';
import { ClosedDayBand } from './ClosedDayBand';
import { CoverageDialog, coverageVisitOf } from './CoverageDialog';
import { missingOf, needsOf, NO_NEEDS } from './coverage';
import { PaymentDialog } from './PaymentDialog';
import { copayCents } from './payments';
import { timeRange } from './dayGeometry';
import { useDayAppointments, useTodaysAppointments } from './dayAppointments';
import { DayGrid } from './DayGrid';
import { DaySheet } from './DaySheet';
import { appointmentTime, DetailCard } from './DetailCard';
import { FreedTimeOffers, type FreedTime } from './FreedTimeOffers';
import { NewAppointmentDialog } from './NewAppointmentDialog';
import { NoticeRound } from './NoticeRound';
import { PatientCard } from './PatientCard';
import { drawWaitingSheets } from './printRoot';
import { dayHeading, minutesClock, practiceDate, todayInPractice } from '../ui/practiceTime';
import { showToast } from '../ui/toast';
import { startText } from './appointmentText';
import { needsAuthorization } from './bookingForm';
import {
  EXCEPTIONS,
  INSURERS,
  PRACTICE_PATH,
  PROFESSIONALS,
  textOf,
  type Appointment,
  type Insurer,
  type Practice,
  type Professional,
} from './records';
import { confirmationHoursOf } from './replies';
import { SERIES_CANCEL_LABEL, SERIES_MOVE_LABEL, type StatusAction } from './status';
import type { WaitlistMatch } from './contract.gen';
import { WaitingRoom } from './WaitingRoom';
import { offerLeavingWaitlist } from './waitlistLeave';

export { warmUpDayGrid } from './gridWarmUp';

// "lunes 2 de marzo, 10:00": the day and time an appointment had.
function startLabel(appointment: Appointment): string {
  const heading = dayHeading(textOf(appointment.localDate));
  return `${heading.charAt(0).toLowerCase()}${heading.slice(1)}, ${startText(appointment)}`;
}

export interface AgendaProps {
  session: Session;
  /** An appointment to show when the agenda opens (one booked from another screen), moving it when asked. */
  initial?: { appointmentId: string; date: string; move?: boolean } | null;
}

const MOVE_LABEL = 'Mover turno';
// Who cancels: the patient's cancellation is stored as theirs.
const BY_PATIENT = 'Avisó el paciente';
const BY_PRACTICE = 'Lo cancela el consultorio';

export function Agenda({ session, initial = null }: AgendaProps) {
  const clock = useMemo(() => new AgendaClock(), []);
  useEffect(() => clock.start(), [clock]);

  const [date, setDate] = useState(() => initial?.date ?? todayInPractice());
  const [selectedId, setSelectedId] = useState<string | null>(initial?.appointmentId ?? null);
  const [showCancelled, setShowCancelled] = useState(false);
  // Each opening is a dialog of its own, so a late reply of one never closes the next.
  const [dialog, showDialog] = useState<(NewAppointmentDefaults & { opening: number }) | null>(null);
  const openings = useRef(0);
  const setDialog = (defaults: NewAppointmentDefaults | null) =>
    showDialog(defaults && { ...defaults, opening: ++openings.current });
  const [cardDni, setCardDni] = useState<string | null>(null);
  const [round, setRound] = useState(false);
  const [error, setError] = useState('');
  const [busy, setBusy] = useState(false);
  // The coverage form (on "Llegó" it also marks the arrival) and "Cobrar", for one appointment.
  const [coverage, setCoverage] = useState<{ appointment: Appointment; arriving: boolean } | null>(null);
  const [paying, setPaying] = useState<Appointment | null>(null);
  // The time an appointment moved away from, offered to the waiting list until put away.
  const [freedByMove, setFreedByMove] = useState<(FreedTime & { label: string }) | null>(null);
  const prompt = usePromptDialog();
  const confirm = useConfirmDialog();

  const practice = liveDocument<Practice>(PRACTICE_PATH);
  const professionals = liveCollection<Professional>(PROFESSIONALS, ACTIVE_ONLY);
  const insurers = liveCollection<Insurer>(INSURERS, ACTIVE_ONLY);
  const exceptions = liveCollection<ExceptionRecord>(EXCEPTIONS);
  const confirmationHours = confirmationHoursOf(practice);
  const sorted = useMemo(() => sortProfessionals(professionals.data), [professionals.data]);
  const reach = agendaReach(session, sorted);
  const columns = useMemo(() => agendaColumns(sorted, reach), [sorted, reach.professionalId]);

  // Working alone without a link, the column is the first professional: wait for the list
  // rather than read the whole practice's day for an instant.
  const filterPending = session.solo && session.role !== 'MEDICO' && !session.professionalId && professionals.loading;
  const watching = !reach.noAppointments && !filterPending;
  const appointments = useDayAppointments(date, reach.professionalId, watching);
  // The first day is drawn with its cards, not as an empty day that fills a moment later.
  const firstDayArrived = useRef(false);
  if (watching && !appointments.loading) firstDayArrived.current = true;
  const firstDayPending = watching && !firstDayArrived.current;
  // A binding that has just changed day still holds the previous day's rows until it delivers.
  const day = useMemo(
    () => (watching ? appointments.data.filter((appointment) => appointment.localDate === date) : []),
    [appointments.data, watching, date],
  );
  const today = todayInPractice();
  const otherDay = date !== today;
  // A professional sees who waits for them, and calls them in from there.
  const ownRoom = session.role === 'MEDICO' && !reach.noAppointments;
  const todays = useTodaysAppointments(
    today,
    reach.professionalId,
    watching && otherDay && (reach.sidePanels || ownRoom),
  );
  const waitingDay = useMemo(
    () => (!otherDay ? day : todays.data.filter((appointment) => appointment.localDate === today)),
    [otherDay, day, todays.data, today],
  );
  const shown = useMemo(() => shownAppointments(day, showCancelled), [day, showCancelled]);
  const figures = useMemo(() => dayFigures(day), [day]);
  const range = useMemo(() => timeRange(dayRangeSpans(columns, date, shown)), [columns, date, shown]);
  const selected = selectedId !== null ? (day.find((appointment) => appointment.id === selectedId) ?? null) : null;

  // The time of the appointment being moved, offered once the move went through.
  const movingFrom = useRef<(FreedTime & { label: string }) | null>(null);
  const setMovingFrom = (freed: (FreedTime & { label: string }) | null) => {
    movingFrom.current = freed;
  };

  const openNewAppointment = useCallback(
    (defaults: Partial<NewAppointmentDefaults> = {}) => {
      setDialog({
        date: defaults.date ?? date,
        professionalId: defaults.professionalId ?? columns[0]?.id,
        time: defaults.time,
        patientDni: defaults.patientDni,
        moving: defaults.moving,
      });
    },
    [date, columns],
  );
  const showAppointment = useCallback((appointmentId: string, isoDate: string) => {
    setDate(isoDate);
    setSelectedId(appointmentId);
  }, []);
  const actions = useMemo<AgendaActions>(
    () => ({ openNewAppointment, showAppointment }),
    [openNewAppointment, showAppointment],
  );

  const onFreeClick = useCallback(
    (professionalId: string, minute: number) =>
      setDialog({ date, professionalId, time: minutesClock(minute) }),
    [date],
  );

  const plansOf = (insurer: Insurer | undefined) =>
    Array.isArray(insurer?.plans) ? insurer.plans.filter((plan): plan is string => typeof plan === 'string') : [];
  const insurerOf = (appointment: Appointment) =>
    insurers.data.find((insurer) => insurer.id === textOf(appointment.insurerId));
  // Administración and the front desk everyone's; a professional their own (the core decides).
  const ownsAppointment = (appointment: Appointment) =>
    session.role !== 'MEDICO' || (session.professionalId !== undefined && appointment.professionalId === session.professionalId);
  const canRecordCoverage = (appointment: Appointment) =>
    ownsAppointment(appointment) && (session.role !== 'MEDICO' || session.solo || textOf(appointment.localDate) >= todayInPractice());

  const runAction = async (appointment: Appointment, action: StatusAction) => {
    setError('');
    // An arrival of a visit that lacks what its insurer needs asks for it first.
    if (action.to === 'EN_SALA' && canRecordCoverage(appointment)) {
      const missing = missingOf(appointment, needsOf(appointment, insurers.data));
      if (missing.length > 0) {
        setCoverage({ appointment, arriving: true });
        return;
      }
    }
    try {
      if (action.to !== null) {
        setBusy(true);
        await hostCall('changeAppointmentStatus', { appointmentId: appointment.id, status: action.to });
        return;
      }
      if (action.label === MOVE_LABEL || action.label === SERIES_MOVE_LABEL) {
        const series = action.label === SERIES_MOVE_LABEL;
        const freed = series ? null : appointmentTime(appointment);
        setMovingFrom(freed && { ...freed, label: `${textOf(appointment.patientName)}, ${startLabel(appointment)}` });
        setDialog({
          date,
          professionalId: textOf(appointment.professionalId),
          patientDni: textOf(appointment.patientDni),
          moving: { appointmentId: appointment.id, typeId: textOf(appointment.typeId) || undefined, series },
        });
        return;
      }
      const series = action.label === SERIES_CANCEL_LABEL;
      const rest =
        typeof appointment.seriesIndex === 'number' && typeof appointment.seriesCount === 'number'
          ? appointment.seriesCount - appointment.seriesIndex + 1
          : 1;
      const reply = await prompt.askWithChoice({
        title: series ? SERIES_CANCEL_LABEL : 'Cancelar turno',
        text: series
          ? `¿Cancelar este turno de ${textOf(appointment.patientName)} y los siguientes de la serie (${rest} en total)? Motivo (opcional):`
          : `¿Cancelar el turno de ${textOf(appointment.patientName)}? Motivo (opcional):`,
        choices: [BY_PATIENT, BY_PRACTICE],
        ok: series ? 'Cancelar los turnos' : 'Cancelar turno',
        dismiss: 'Volver',
        danger: true,
      });
      if (reply === null) return;
      setBusy(true);
      const cancel = {
        appointmentId: appointment.id,
        byPatient: reply.choice === BY_PATIENT,
        ...(reply.text !== '' ? { reason: reply.text } : {}),
      };
      if (series) await hostCall('cancelSeriesFrom', cancel);
      else await hostCall('cancelAppointment', cancel);
    } catch (failure) {
      setError(errorText(failure));
    } finally {
      setBusy(false);
    }
  };

  const callIn = async (appointmentId: string) => {
    setError('');
    setBusy(true);
    try {
      await hostCall('changeAppointmentStatus', { appointmentId, status: 'EN_ATENCION' });
    } catch (failure) {
      setError(errorText(failure));
    } finally {
      setBusy(false);
    }
  };

  // "Dar el turno": the freed time booked for the entry's patient, shown on the agenda.
  const giveFreed = async (time: FreedTime, entry: WaitlistMatch) => {
    const booked = await hostCall('waitlistBook', {
      id: entry.id,
      professionalId: time.professionalId,
      startsAt: new Date(time.startsAt).toISOString(),
      durationMin: time.durationMin,
      ...(time.typeId ? { typeId: time.typeId } : {}),
      ...(time.held ? { isOverbook: true } : {}),
    });
    showToast(`Turno dado a ${entry.patientName}; salió de la lista de espera.`);
    showAppointment(booked.appointmentId, practiceDate(time.startsAt));
  };

  // Opened to move an appointment (from a block's list): its move starts once its day has it.
  const moveAsked = useRef(initial?.move === true ? initial.appointmentId : null);
  useEffect(() => {
    if (moveAsked.current === null || selected === null || selected.id !== moveAsked.current) return;
    moveAsked.current = null;
    void runAction(selected, { label: MOVE_LABEL, style: 'normal', to: null, from: [] });
  }, [selected]);

  const bindingError = professionals.error ?? appointments.error;
  const noColumns = !professionals.loading && columns.length === 0;

  return (
    <AgendaClockContext.Provider value={clock}>
      <AgendaActionsContext.Provider value={actions}>
        <div class="agenda" data-screen="agenda">
          <AgendaToolbar
            date={date}
            onDate={setDate}
            figures={figures}
            showCancelled={showCancelled}
            onShowCancelled={setShowCancelled}
            canBook={reach.canBook}
            bookingReady={columns.length > 0}
            onNewAppointment={() => openNewAppointment()}
            printReady={!professionals.loading && columns.length > 0}
            onPrint={() => {
              drawWaitingSheets();
              window.print();
            }}
            onNotices={reach.sidePanels ? () => setRound(true) : null}
            onCallScreen={
              reach.sidePanels
                ? () => void hostCall('open_call_screen', {}).catch((failure: unknown) => setError(errorText(failure)))
                : null
            }
          />
          {bindingError && <p class="error agenda-error">{bindingError}</p>}
          <ClosedDayBand date={date} booked={figures.booked > 0} />
          <div class="agenda-body">
            <section class="agenda-main" aria-label="Agenda del día">
              {noColumns ? (
                <p class="muted agenda-empty">No hay profesionales activos cargados.</p>
              ) : professionals.loading || firstDayPending ? (
                <p class="muted agenda-empty">Cargando la agenda…</p>
              ) : (
                <DayGrid
                  date={date}
                  columns={columns}
                  appointments={shown}
                  range={range}
                  selectedId={selectedId}
                  onSelect={setSelectedId}
                  onFreeClick={reach.canBook ? onFreeClick : null}
                  exceptions={exceptions.data}
                  confirmationHours={confirmationHours}
                />
              )}
            </section>
            <aside class="agenda-side">
              <DetailCard
                appointment={selected}
                error={error}
                busy={busy}
                onAction={runAction}
                showNotices={reach.sidePanels && practice !== undefined}
                practice={practice ?? null}
                professional={sorted.find((professional) => professional.id === selected?.professionalId)}
                onOpenPatient={setCardDni}
                authorization={selected !== null && needsAuthorization(selected.insurerId, insurers.data)}
                needs={selected !== null ? needsOf(selected, insurers.data) : NO_NEEDS}
                onCoverage={selected !== null && canRecordCoverage(selected) ? (appointment) => setCoverage({ appointment, arriving: false }) : null}
                onPay={selected !== null && ownsAppointment(selected) ? setPaying : null}
                confirmationHours={confirmationHours}
                onGiveFreed={reach.canBook ? giveFreed : null}
              />
              {freedByMove && (
                <section class="card freed-card" aria-label="Horario liberado">
                  <div class="card-head">
                    <h2>Horario liberado</h2>
                    <button type="button" class="link" aria-label="Cerrar" onClick={() => setFreedByMove(null)}>
                      ✕
                    </button>
                  </div>
                  <FreedTimeOffers
                    time={freedByMove}
                    heading={`Se movió el turno de ${freedByMove.label}.`}
                    onGive={
                      reach.canBook
                        ? async (entry) => {
                            await giveFreed(freedByMove, entry);
                            setFreedByMove(null);
                          }
                        : undefined
                    }
                  />
                </section>
              )}
              {(reach.sidePanels || ownRoom) && (
                <WaitingRoom
                  day={waitingDay}
                  otherDay={otherDay}
                  singleColumn={columns.length === 1}
                  onSelect={(appointmentId) => showAppointment(appointmentId, today)}
                  onCallIn={ownRoom ? (appointmentId) => void callIn(appointmentId) : undefined}
                  busy={busy}
                />
              )}
            </aside>
          </div>
          {dialog && (
            <NewAppointmentDialog
              key={dialog.opening}
              session={session}
              professionals={columns}
              defaults={dialog}
              onClose={() => {
                movingFrom.current = null;
                setDialog(null);
              }}
              onCreated={(appointmentId, isoDate, patientDni) => {
                const moved = dialog.moving ? movingFrom.current : null;
                movingFrom.current = null;
                setDialog(null);
                showAppointment(appointmentId, isoDate);
                if (moved && moved.startsAt > Date.now()) setFreedByMove(moved);
                offerLeavingWaitlist(patientDni, confirm.ask).catch((failure: unknown) => setError(errorText(failure)));
              }}
            />
          )}
          {cardDni !== null && (
            <PatientCard
              dni={cardDni}
              onClose={() => setCardDni(null)}
              onGive={
                reach.canBook && columns.length > 0
                  ? () => {
                      setCardDni(null);
                      openNewAppointment({ patientDni: cardDni });
                    }
                  : undefined
              }
              onShowAppointment={(appointmentId, isoDate) => {
                setCardDni(null);
                showAppointment(appointmentId, isoDate);
              }}
              agendaView={{ columns, solo: session.solo, ownOnly: session.role === 'MEDICO' && !session.solo }}
            />
          )}
          {round && (
            // The core lists every professional's notices for the other roles, working alone too.
            <NoticeRound
              professionalId={session.role === 'MEDICO' ? reach.professionalId : null}
              onClose={() => setRound(false)}
            />
          )}
          {coverage && (
            <CoverageDialog
              key={coverage.appointment.id}
              visit={coverageVisitOf(coverage.appointment)}
              needs={needsOf(coverage.appointment, insurers.data)}
              plans={plansOf(insurerOf(coverage.appointment))}
              onArrive={
                coverage.arriving
                  ? () =>
                      hostCall('changeAppointmentStatus', { appointmentId: coverage.appointment.id, status: 'EN_SALA' }).then(
                        () => undefined,
                      )
                  : undefined
              }
              onClose={() => setCoverage(null)}
            />
          )}
          {paying && (
            <PaymentDialog
              appointment={{ id: paying.id, patientName: textOf(paying.patientName), copayCents: copayCents(paying) }}
              onClose={() => setPaying(null)}
            />
          )}
          {prompt.dialog}
          {confirm.dialog}
          <DaySheet practiceName={textOf(practice?.name)} date={date} columns={columns} day={day} />
        </div>
      </AgendaActionsContext.Provider>
    </AgendaClockContext.Provider>
  );
}
