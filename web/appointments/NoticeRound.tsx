// "Avisos": the afternoon round. One day's appointments (by default the next day the practice
// works), each with the notice that fits it now, written by the core, and its buttons; a press
// opens the notice outside and, once the system says it opened, records it, and the row shows
// the marks of what was sent (each can be taken back). A notice that did not open says so in its
// row and marks nothing; while a row's notice is on its way its buttons wait, so one press makes
// one mark. Arrows move between rows; Enter sends the row's first notice and moves to the next.
// The list follows the day's appointments live, so a cancellation elsewhere asks here for its
// notice; on a day the practice closed every row asks for its cancellation. Each row shows the
// patient's answer ("Confirmó", "Canceló", or "Sin confirmar" past the practice's point) and
// records one read on WhatsApp with a press; "Sin confirmar" lists those still unanswered. A time
// the patient gave back is offered to the waiting list from its row. Opened for the appointments
// of a block or a closed day ("Avisar a los N"), it lists exactly those, whatever their days.

import { useEffect, useMemo, useRef, useState } from 'preact/hooks';

import { counted } from '../ui/counted';
import { errorText } from '../ui/errorText';
import { Modal } from '../ui/Modal';
import { showToast } from '../ui/toast';
import { usePromptDialog } from '../ui/PromptDialog';
import { ReasonButton } from '../ui/ReasonButton';
import { hostCall } from '../store';
import type { NoticeListResult, NoticeMark, NoticeRow } from './contract.gen';
import { useDayAppointments } from './dayAppointments';
import { FreedTimeOffers } from './FreedTimeOffers';
import { NoticeMarks } from './NoticeMarks';
import { noticeButtons, sendNotice, type NoticeButton } from './noticeSending';
import { DateField } from '../ui/DateField';
import { addDays, dayHeading, PRACTICE_ZONE, todayInPractice } from '../ui/practiceTime';

interface NoticeRoundProps {
  /** The one professional whose appointments the person reaches; null for all. */
  professionalId: string | null;
  onClose: () => void;
  /** Exactly these appointments (a block's, a closed day's), instead of a day's. */
  appointmentIds?: readonly string[];
  /** The title of a round over `appointmentIds`. */
  title?: string;
}

const CANCELLABLE = ['RESERVADO', 'CONFIRMADO', 'EN_SALA', 'AUSENTE'];

/** The row after `marks` came back for it: its marks, and done once its own kind is among them. */
function withMarks(row: NoticeRow, marks: NoticeMark[]): NoticeRow {
  const done = marks.some((mark) => mark.kind === row.kind);
  return { ...row, sent: marks, done, note: row.cancelled && !done ? row.note : null };
}

export function NoticeRound({ professionalId, onClose, appointmentIds, title }: NoticeRoundProps) {
  const fixed = appointmentIds !== undefined;
  const [date, setDate] = useState<string | null>(null);
  const [list, setList] = useState<NoticeListResult | null>(null);
  const [error, setError] = useState('');
  const [onlyMissing, setOnlyMissing] = useState(false);
  const [onlyUnanswered, setOnlyUnanswered] = useState(false);
  const [answered, setAnswered] = useState(0);
  const prompt = usePromptDialog();
  const [selectedId, setSelectedId] = useState<string | null>(null);
  // Rows whose notice is on its way, and what the last press of each row ran into.
  const [sending, setSending] = useState<ReadonlySet<string>>(new Set());
  const [failures, setFailures] = useState<Readonly<Record<string, string>>>({});
  const sendingNow = useRef(new Set<string>());
  const listRef = useRef<HTMLOListElement>(null);

  // The day's appointments, followed live: each delivery asks the core for the rows again.
  const day = useDayAppointments(date ?? todayInPractice(), professionalId, date !== null && !fixed);
  useEffect(() => {
    let alive = true;
    const asked = fixed ? { appointmentIds: [...appointmentIds] } : date === null ? {} : { date };
    hostCall('noticeList', asked)
      .then((answer) => {
        if (!alive) return;
        setError('');
        setList(answer);
        if (date === null || fixed) setDate(answer.date);
      })
      .catch((failure: unknown) => alive && setError(errorText(failure)));
    return () => {
      alive = false;
    };
  }, [date, day.data, answered]);

  const current = list !== null && (fixed || list.date === date) ? list : null;
  const rows = useMemo(
    () =>
      current
        ? current.rows.filter(
            (row) => (!onlyMissing || !row.done) && (!onlyUnanswered || (row.reply === null && !row.cancelled)),
          )
        : [],
    [current, onlyMissing, onlyUnanswered],
  );
  const selectedIndex = rows.findIndex((row) => row.id === selectedId);

  // The list takes the keyboard once it is there, unless a field is being typed in meanwhile.
  useEffect(() => {
    if (current && !(document.activeElement instanceof HTMLInputElement)) listRef.current?.focus();
  }, [current !== null]);
  useEffect(() => {
    listRef.current?.querySelector('.round-row.selected')?.scrollIntoView({ block: 'nearest' });
  }, [selectedId]);

  const showMarks = (rowId: string, marks: NoticeMark[]) =>
    setList((shown) => {
      if (!shown) return shown;
      const updated = shown.rows.map((each) => (each.id === rowId ? withMarks(each, marks) : each));
      return { ...shown, rows: updated, done: updated.filter((each) => each.done).length };
    });
  const markSending = (rowId: string, on: boolean) => {
    if (on) sendingNow.current.add(rowId);
    else sendingNow.current.delete(rowId);
    setSending(new Set(sendingNow.current));
  };
  const send = async (row: NoticeRow, button: NoticeButton) => {
    if (sendingNow.current.has(row.id)) return;
    markSending(row.id, true);
    setFailures(({ [row.id]: _gone, ...others }) => others);
    try {
      showMarks(row.id, await sendNotice(row.id, row.kind, button));
    } catch (failure) {
      setFailures((shown) => ({ ...shown, [row.id]: errorText(failure) }));
    } finally {
      markSending(row.id, false);
    }
  };

  // An answer read on WhatsApp or heard on the phone, recorded with one press.
  const reply = async (row: NoticeRow, confirmed: boolean) => {
    setFailures(({ [row.id]: _gone, ...others }) => others);
    try {
      if (confirmed) {
        await hostCall('changeAppointmentStatus', { appointmentId: row.id, status: 'CONFIRMADO' });
      } else {
        const reason = await prompt.ask({
          title: 'Canceló el paciente',
          text: `¿${row.patientName} canceló su turno de las ${row.time}? El horario queda libre. Motivo (opcional):`,
          ok: 'Canceló',
          dismiss: 'Volver',
          danger: true,
          maxLength: 140,
        });
        if (reason === null) return;
        await hostCall('cancelAppointment', {
          appointmentId: row.id,
          byPatient: true,
          ...(reason.trim() !== '' ? { reason: reason.trim() } : {}),
        });
      }
      setAnswered((count) => count + 1);
    } catch (failure) {
      setFailures((shown) => ({ ...shown, [row.id]: errorText(failure) }));
    }
  };

  const onKeyDown = (event: KeyboardEvent) => {
    const target = event.target as HTMLElement;
    // The date field keeps its own arrows, and a focused button or box its own Enter.
    const onField = target.tagName === 'INPUT';
    const onControl = onField || target.tagName === 'BUTTON';
    if ((event.key === 'ArrowDown' || event.key === 'ArrowUp') && !onField) {
      event.preventDefault();
      if (rows.length === 0) return;
      const step = event.key === 'ArrowDown' ? 1 : -1;
      const from = selectedIndex < 0 ? (step > 0 ? -1 : rows.length) : selectedIndex;
      const next = Math.min(rows.length - 1, Math.max(0, from + step));
      setSelectedId(rows[next]!.id);
      listRef.current?.focus();
    } else if (event.key === 'Enter' && !onControl) {
      event.preventDefault();
      const row = rows[selectedIndex];
      if (!row) {
        if (rows[0]) setSelectedId(rows[0].id);
        return;
      }
      // The next row is chosen now, so presses in quick succession go down the list.
      setSelectedId(rows[selectedIndex + 1]?.id ?? row.id);
      const first = noticeButtons(row.links)[0];
      if (first) void send(row, first);
    }
  };

  return (
    <Modal title={title ?? 'Avisos'} wide onClose={onClose}>
      <div class="notice-round" onKeyDown={onKeyDown}>
        <div class="round-head">
          {!fixed && (
            <div class="date-nav">
              <button
                type="button"
                class="nav-arrow"
                aria-label="Día anterior"
                disabled={date === null}
                onClick={() => date && setDate(addDays(date, -1))}
              >
                ‹
              </button>
              <button
                type="button"
                disabled={date === todayInPractice()}
                onClick={() => setDate(todayInPractice())}
              >
                Hoy
              </button>
              <button
                type="button"
                class="nav-arrow"
                aria-label="Día siguiente"
                disabled={date === null}
                onClick={() => date && setDate(addDays(date, 1))}
              >
                ›
              </button>
              <DateField class="date-field" label="Fecha" value={date ?? ''} onValue={setDate} />
              {date && <h3 class="day-heading">{dayHeading(date)}</h3>}
            </div>
          )}
          <div class="round-tools">
            {current && (
              <p class="round-counts">
                {counted(current.total, 'turno', 'turnos')} · {counted(current.done, 'avisado', 'avisados')}
                {current.confirmationHours > 0 && current.unconfirmed > 0 && (
                  <span class="round-unconfirmed"> · {current.unconfirmed} sin confirmar</span>
                )}
              </p>
            )}
            <label class="check">
              <input
                type="checkbox"
                checked={onlyMissing}
                onChange={(event) => setOnlyMissing(event.currentTarget.checked)}
              />
              <span>Solo los que faltan</span>
            </label>
            <label class="check">
              <input
                type="checkbox"
                checked={onlyUnanswered}
                onChange={(event) => setOnlyUnanswered(event.currentTarget.checked)}
              />
              <span>Sin confirmar</span>
            </label>
          </div>
        </div>
        {error && (
          <p class="error" role="alert">
            {error}
          </p>
        )}
        {current?.closed && (
          <p class="closed-band" role="note">
            <strong>Día cerrado: {current.closed}.</strong> Avisale a cada paciente que su turno se cancela.
          </p>
        )}
        {!current ? (
          !error && <p class="muted">Cargando los avisos…</p>
        ) : rows.length === 0 ? (
          <p class="muted round-empty">
            {onlyUnanswered && current.rows.length > 0
              ? 'Todos respondieron.'
              : fixed
                ? 'Esos turnos ya no están para avisar.'
                : current.total === 0
                  ? 'No hay turnos para avisar este día.'
                  : 'Ya se avisó a todos los turnos de este día.'}
          </p>
        ) : (
          <ol class="round-list" ref={listRef} tabIndex={0} aria-label="Turnos para avisar">
            {rows.map((row) => (
              <RoundRow
                key={row.id}
                row={row}
                selected={row.id === selectedId}
                sending={sending.has(row.id)}
                failure={failures[row.id] ?? ''}
                onSelect={() => setSelectedId(row.id)}
                onSend={(button) => void send(row, button)}
                onMarks={(marks) => showMarks(row.id, marks)}
                onReply={(confirmed) => void reply(row, confirmed)}
                showDay={fixed}
              />
            ))}
          </ol>
        )}
        <p class="muted small">
          ↑ ↓ para moverse · Enter abre el primer aviso del turno y pasa al siguiente. WhatsApp y mail se abren con
          el mensaje ya escrito: solo tocás Enviar.
        </p>
      </div>
      {prompt.dialog}
    </Modal>
  );
}

interface RoundRowProps {
  row: NoticeRow;
  selected: boolean;
  sending: boolean;
  /** Why the last press of this row marked nothing; empty when it did not fail. */
  failure: string;
  onSelect: () => void;
  onSend: (button: NoticeButton) => void;
  onMarks: (marks: NoticeMark[]) => void;
  /** The patient's answer: confirmed, or cancelled by them. */
  onReply: (confirmed: boolean) => void;
  /** The row's day goes before its time (a round over several days). */
  showDay: boolean;
}

function RoundRow({ row, selected, sending, failure, onSelect, onSend, onMarks, onReply, showDay }: RoundRowProps) {
  const buttons = noticeButtons(row.links);
  const classes = ['round-row', selected && 'selected', row.done && 'done', row.cancelled && 'cancelled']
    .filter(Boolean)
    .join(' ');
  return (
    <li class={classes} data-id={row.id} data-notice={row.kind} aria-current={selected ? 'true' : undefined} onClick={onSelect}>
      <span class="round-time">
        {showDay && <span class="small round-day">{shortDay(row.startsAt.toMillis())}</span>}
        {row.time}
      </span>
      <div class="round-who">
        <strong>{row.patientName}</strong>
        <RowReply row={row} />
        <span class="muted small">
          {row.professionalName}
          {row.phone ? ` · ${row.phone}` : ''}
        </span>
        {row.note && <span class="round-note">{row.note}</span>}
        {row.missing && <span class="muted small round-missing">{row.missing}</span>}
        {row.notes.map((note) => (
          <span key={note} class="muted small round-phone-note">
            {note}
          </span>
        ))}
      </div>
      <div class="round-send">
        <div class="actions notice-links">
          {buttons.map((button) => (
            <ReasonButton
              key={button.channel}
              blocked={sending ? 'Abriendo el aviso…' : null}
              onClick={() => onSend(button)}
            >
              {button.label}
            </ReasonButton>
          ))}
        </div>
        {failure && (
          <p class="error small round-failure" role="alert">
            {failure}
          </p>
        )}
        <NoticeMarks appointmentId={row.id} marks={row.sent} onMarks={onMarks} />
        {/* a closed day's or a block's appointment is the practice's to cancel, not an answer */}
        {!row.closed && !row.blocked && CANCELLABLE.includes(row.status) && (
          <div class="actions reply-actions">
            {row.status === 'RESERVADO' && (
              <button type="button" class="small-button" onClick={() => onReply(true)}>
                Confirmó
              </button>
            )}
            {CANCELLABLE.includes(row.status) && (
              <button type="button" class="small-button danger-link" onClick={() => onReply(false)}>
                Canceló
              </button>
            )}
          </div>
        )}
        {row.reply === 'Canceló' && row.startsAt.toMillis() > Date.now() && (
          <FreedTimeOffers
            time={{
              professionalId: row.professionalId,
              startsAt: row.startsAt.toMillis(),
              durationMin: Math.round((row.endsAt.toMillis() - row.startsAt.toMillis()) / 60_000),
              typeId: row.typeId,
            }}
            onGive={async (entry) => {
              await hostCall('waitlistBook', {
                id: entry.id,
                professionalId: row.professionalId,
                startsAt: new Date(row.startsAt.toMillis()).toISOString(),
                durationMin: Math.round((row.endsAt.toMillis() - row.startsAt.toMillis()) / 60_000),
                ...(row.typeId ? { typeId: row.typeId } : {}),
              });
              showToast(`Turno de las ${row.time} dado a ${entry.patientName}; salió de la lista de espera.`);
            }}
          />
        )}
      </div>
    </li>
  );
}

function RowReply({ row }: { row: NoticeRow }) {
  if (row.reply === 'Confirmó') return <span class="reply reply-yes small">Confirmó</span>;
  if (row.reply === 'Canceló') return <span class="reply reply-no small">Canceló</span>;
  if (row.unconfirmed) return <span class="tag unconfirmed-tag">Sin confirmar</span>;
  return null;
}

// "lun 2/3"
function shortDay(millis: number): string {
  const parts = new Intl.DateTimeFormat('es-AR', {
    timeZone: PRACTICE_ZONE,
    weekday: 'short',
    day: 'numeric',
    month: 'numeric',
  }).formatToParts(millis);
  const part = (type: string) => parts.find((each) => each.type === type)?.value ?? '';
  return `${part('weekday').replace('.', '')} ${part('day')}/${part('month')} `;
}
