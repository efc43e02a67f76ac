// "Ausencias y horarios extra": a professional's vacation, congress or afternoon off, the whole
// practice's closing, and the extra hours a professional works, over a range of dates, each day
// whole or between two hours. Entries from today on are listed per professional (or all), each
// with the appointments a block touches, "Avisar a los N" and "Mover". Availability and booking
// honour what is entered at once; the appointments already given stay until the front desk tells
// the patients and moves them.

import './agenda.css';

import { useEffect, useMemo, useState } from 'preact/hooks';

import { useConfirmDialog } from '../ui/ConfirmDialog';
import { DateField } from '../ui/DateField';
import { errorText } from '../ui/errorText';
import { Modal } from '../ui/Modal';
import type { Session } from '../ui/session';
import { showToast } from '../ui/toast';
import { addDays, dayHeading, todayInPractice } from '../ui/practiceTime';
import { hostCall, liveCollection, where, type TouchedAppointment } from '../store';
import { ProfessionalFilter } from './ProfessionalFilter';
import type { ExceptionEntry } from './contract.gen';
import { hoursText, rangeText } from './absences';
import { sortProfessionals } from './agendaDay';
import { professionalLabel } from './bookingForm';
import { EXCEPTIONS, PROFESSIONALS, type Professional } from './records';
import { TouchedAppointments } from './TouchedAppointments';

export interface AbsencesScreenProps {
  session: Session;
  /** "Mover": the agenda on the appointment's day with its move open. */
  onMoveAppointment: (appointmentId: string, isoDate: string) => void;
}

const ACTIVE = [where('active', '==', true)];
const BLOCK = 'BLOQUEO';
const EXTRA = 'EXTRA';

function oneDay(iso: string): string {
  const heading = dayHeading(iso);
  return heading.charAt(0).toLowerCase() + heading.slice(1);
}

export function AbsencesScreen({ session, onMoveAppointment }: AbsencesScreenProps) {
  const professionals = liveCollection<Professional>(PROFESSIONALS, ACTIVE);
  const sorted = useMemo(() => sortProfessionals(professionals.data), [professionals.data]);
  // Followed live: a change of the exceptions asks again (the screen is drawn anew when it comes
  // back from the agenda, where the touched appointments are moved).
  const stored = liveCollection(EXCEPTIONS);
  const today = todayInPractice();
  const mine = session.role === 'MEDICO' ? (session.professionalId ?? '') : '';
  const [filter, setFilter] = useState('');
  const shownFilter = mine || filter;
  const [entries, setEntries] = useState<ExceptionEntry[] | null>(null);
  const [error, setError] = useState('');
  const [editing, setEditing] = useState<{ kind: string; entry: ExceptionEntry | null } | null>(null);
  const [opened, setOpened] = useState<string | null>(null);
  const confirm = useConfirmDialog();

  useEffect(() => {
    let alive = true;
    hostCall('listExceptions', {
      from: today,
      to: addDays(today, 730),
      ...(shownFilter ? { professionalId: shownFilter } : {}),
    })
      .then((list) => {
        if (!alive) return;
        setEntries(list);
        setError('');
      })
      .catch((failure: unknown) => alive && setError(errorText(failure)));
    return () => {
      alive = false;
    };
  }, [shownFilter, stored.data, today]);

  const remove = async (entry: ExceptionEntry) => {
    const what = entry.kind === EXTRA ? 'el horario extra' : 'la ausencia';
    const yes = await confirm.ask({
      title: entry.kind === EXTRA ? 'Quitar horario extra' : 'Quitar ausencia',
      text: `¿Quitar ${what} ${rangeText(entry.from, entry.to, oneDay)}?`,
      note:
        entry.kind === EXTRA
          ? 'Los turnos ya dados en ese horario quedan dados.'
          : 'Esos días se pueden volver a dar turnos.',
      ok: 'Quitar',
      danger: true,
    });
    if (!yes) return;
    try {
      await hostCall('removeException', { id: entry.id });
      showToast(entry.kind === EXTRA ? 'Se quitó el horario extra.' : 'Se quitó la ausencia.');
    } catch (failure) {
      setError(errorText(failure));
    }
  };

  const move = (appointment: TouchedAppointment) => onMoveAppointment(appointment.id, appointment.localDate);

  return (
    <div class="absences-host" data-screen="ausencias">
      <div class="stack absences-screen">
        <div class="screen-head">
          <h2>Ausencias y horarios extra</h2>
          {!mine && (
            <ProfessionalFilter professionals={sorted} value={filter} onValue={setFilter} />
          )}
          <span class="topbar-gap" />
          <button type="button" class="primary" onClick={() => setEditing({ kind: BLOCK, entry: null })}>
            + Ausencia o bloqueo
          </button>
          <button type="button" onClick={() => setEditing({ kind: EXTRA, entry: null })}>
            + Horario extra
          </button>
        </div>
        <p class="muted small">
          Vacaciones, congresos, una tarde libre o el consultorio cerrado unos días: esos horarios dejan de ofrecerse.
          Los turnos ya dados siguen en la agenda hasta que les avises y los muevas.
        </p>
        {error && (
          <p class="error" role="alert">
            {error}
          </p>
        )}
        {entries === null ? (
          !error && <p class="muted">Cargando…</p>
        ) : entries.length === 0 ? (
          <p class="muted absences-empty">No hay ausencias ni horarios extra cargados de hoy en adelante.</p>
        ) : (
          <ul class="card absences-list" aria-label="Ausencias y horarios extra">
            {entries.map((entry) => (
              <li key={entry.id} class={`absence-row kind-${entry.kind}`} data-id={entry.id}>
                <div class="absence-head">
                  <span class={`tag ${entry.kind === EXTRA ? 'extra-tag' : 'block-tag'}`}>
                    {entry.kind === EXTRA ? 'Horario extra' : 'Ausencia'}
                  </span>
                  <span class="absence-what">
                    <strong>{entry.professionalName ?? 'Todo el consultorio'}</strong>
                    <span>
                      {' '}
                      · {rangeText(entry.from, entry.to, oneDay)}, {hoursText(entry.fromTime, entry.toTime)}
                    </span>
                    {entry.reason && <span class="muted"> · {entry.reason}</span>}
                  </span>
                  <span class="topbar-gap" />
                  {entry.touched > 0 && (
                    <button
                      type="button"
                      class="link touched-link"
                      aria-expanded={opened === entry.id}
                      onClick={() => setOpened(opened === entry.id ? null : entry.id)}
                    >
                      {entry.touched === 1 ? '1 turno dado' : `${entry.touched} turnos dados`}
                    </button>
                  )}
                  <button type="button" onClick={() => setEditing({ kind: entry.kind, entry })}>
                    Cambiar
                  </button>
                  <button type="button" class="danger-link" onClick={() => void remove(entry)}>
                    Quitar
                  </button>
                </div>
                {opened === entry.id && (
                  <TouchedAppointments
                    appointments={entry.appointments}
                    professionalId={mine || null}
                    onMove={move}
                    lead="En esos días"
                  />
                )}
              </li>
            ))}
          </ul>
        )}
      </div>
      {editing && (
        <ExceptionEditor
          kind={editing.kind}
          entry={editing.entry}
          professionals={mine ? sorted.filter((professional) => professional.id === mine) : sorted}
          fixedProfessional={mine || null}
          defaultProfessional={shownFilter}
          onClose={() => setEditing(null)}
          onMove={(appointment) => {
            setEditing(null);
            move(appointment);
          }}
        />
      )}
      {confirm.dialog}
    </div>
  );
}

interface EditorProps {
  kind: string;
  entry: ExceptionEntry | null;
  professionals: readonly Professional[];
  fixedProfessional: string | null;
  defaultProfessional: string;
  onClose: () => void;
  onMove: (appointment: TouchedAppointment) => void;
}

function ExceptionEditor({ kind, entry, professionals, fixedProfessional, defaultProfessional, onClose, onMove }: EditorProps) {
  const extra = kind === EXTRA;
  const today = todayInPractice();
  const [professionalId, setProfessionalId] = useState(
    entry ? (entry.professionalId ?? '') : (fixedProfessional ?? (defaultProfessional || (extra ? (professionals[0]?.id ?? '') : ''))),
  );
  const [from, setFrom] = useState(entry?.from ?? today);
  const [to, setTo] = useState(entry?.to ?? '');
  const [wholeDay, setWholeDay] = useState(extra ? false : !entry?.fromTime);
  const [fromTime, setFromTime] = useState(entry?.fromTime ?? '');
  const [toTime, setToTime] = useState(entry?.toTime ?? '');
  const [reason, setReason] = useState(entry?.reason ?? '');
  const [saving, setSaving] = useState(false);
  const [error, setError] = useState('');
  // After a save: the appointments the block touches, which are dealt with from here.
  const [touched, setTouched] = useState<TouchedAppointment[] | null>(null);

  const save = async () => {
    if (saving) return;
    setError('');
    setSaving(true);
    try {
      const answer = await hostCall('saveException', {
        ...(entry ? { id: entry.id } : {}),
        ...(professionalId ? { professionalId } : {}),
        from,
        ...(to ? { to } : {}),
        ...(!wholeDay ? { fromTime, toTime } : {}),
        kind,
        ...(reason.trim() ? { reason } : {}),
      });
      if (answer.appointments.length === 0) {
        showToast(extra ? 'Horario extra guardado.' : 'Ausencia guardada.');
        onClose();
        return;
      }
      setTouched(answer.appointments);
    } catch (failure) {
      setError(errorText(failure));
    } finally {
      setSaving(false);
    }
  };

  const title = extra ? (entry ? 'Cambiar horario extra' : 'Horario extra') : entry ? 'Cambiar ausencia' : 'Ausencia o bloqueo';
  const footer = touched ? (
    <button type="button" class="primary" onClick={onClose}>
      Listo
    </button>
  ) : (
    <>
      <button type="button" disabled={saving} onClick={onClose}>
        Cancelar
      </button>
      <button type="button" class="primary" disabled={saving} onClick={() => void save()}>
        {saving ? 'Guardando…' : 'Guardar'}
      </button>
    </>
  );
  return (
    <Modal title={title} wide escapeCloses={false} closing={!saving} onClose={onClose} footer={footer}>
      {touched ? (
        <div class="stack">
          <p>{extra ? 'Horario extra guardado.' : 'Ausencia guardada: esos horarios ya no se ofrecen.'}</p>
          <TouchedAppointments appointments={touched} professionalId={fixedProfessional} onMove={onMove} lead="En ese período" />
        </div>
      ) : (
        <div class="stack exception-form">
          <div class="form-row">
            <label class="field">
              <span class="field-label">Profesional</span>
              <select
                value={professionalId}
                disabled={fixedProfessional !== null}
                onChange={(event) => setProfessionalId(event.currentTarget.value)}
              >
                {!extra && <option value="">Todo el consultorio</option>}
                {professionals.map((item) => (
                  <option key={item.id} value={item.id}>
                    {professionalLabel(item)}
                  </option>
                ))}
              </select>
            </label>
            <div class="field">
              <span class="field-label">Desde el día</span>
              <DateField label="Desde el día" value={from} onValue={setFrom} />
            </div>
            <div class="field">
              <span class="field-label">Hasta el día (vacío: ese día solo)</span>
              <DateField label="Hasta el día" value={to} allowEmpty onValue={setTo} />
            </div>
          </div>
          {!extra && (
            <label class="check">
              <input type="checkbox" checked={wholeDay} onChange={(event) => setWholeDay(event.currentTarget.checked)} />
              <span>Todo el día</span>
            </label>
          )}
          {!wholeDay && (
            <div class="form-row">
              <label class="field">
                <span class="field-label">{extra ? 'Atiende desde' : 'Desde la hora'}</span>
                <input type="time" step={300} value={fromTime} onInput={(event) => setFromTime(event.currentTarget.value)} />
              </label>
              <label class="field">
                <span class="field-label">{extra ? 'Hasta' : 'Hasta la hora'}</span>
                <input type="time" step={300} value={toTime} onInput={(event) => setToTime(event.currentTarget.value)} />
              </label>
              <p class="muted small hours-note">
                {to && to !== from ? 'Esas horas, cada día del período.' : ''}
              </p>
            </div>
          )}
          <label class="field">
            <span class="field-label">{extra ? 'Nota (opcional)' : 'Motivo (opcional, se muestra al dar turnos)'}</span>
            <input
              type="text"
              maxLength={120}
              autoComplete="off"
              placeholder={extra ? '' : 'Vacaciones, Congreso…'}
              value={reason}
              onInput={(event) => setReason(event.currentTarget.value)}
            />
          </label>
          {error && (
            <p class="error form-error" role="alert">
              {error}
            </p>
          )}
        </div>
      )}
    </Modal>
  );
}
