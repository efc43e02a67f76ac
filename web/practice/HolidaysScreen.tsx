// "Feriados": the holiday calendar of this year and the next two. National holidays come from
// the law and can be worked ("Se atiende"); the practice adds its own closing days and takes
// them away. The core checks and writes every change; the list is read again after each one.
// Appointments already given on a closed day stay; the line says how many, so the front desk
// can call the patients. A closing may span days ("del 2 al 15 de enero"); once written, the
// appointments on those days are listed with "Avisar a los N" and "Mover".

import { useEffect, useRef, useState } from 'preact/hooks';

import { DateField } from '../ui/DateField';
import type { AdminScreenProps } from '../ui/adminScreen';
import { ErrorList } from '../ui/ErrorList';
import { FormFooter } from '../ui/FormFooter';
import { errorText } from '../ui/errorText';
import { showToast } from '../ui/toast';
import { hostCall } from '../store';
import type { TouchedAppointment } from '../store';
import type { CalendarDay, HolidayCalendar } from './contract.gen';
import { messagesOf } from './catalog';
import { bookedWarning, dayLine } from './holidayCalendar';

export function HolidaysScreen({ touched }: AdminScreenProps) {
  const [year, setYear] = useState(0); // 0: this year, as the core reads it
  const [calendar, setCalendar] = useState<HolidayCalendar | null>(null);
  const [failure, setFailure] = useState<string | null>(null);
  const [adding, setAdding] = useState(false);
  const [busy, setBusy] = useState(false);
  // The appointments on the days just closed, until put away.
  const [closedOn, setClosedOn] = useState<readonly TouchedAppointment[] | null>(null);
  const shown = useRef(year);

  const load = (wanted: number) => {
    shown.current = wanted;
    hostCall('listHolidayCalendar', { year: wanted }).then(
      (answer) => {
        if (shown.current !== wanted) return;
        setCalendar(answer);
        setFailure(null);
      },
      (error: unknown) => shown.current === wanted && setFailure(errorText(error)),
    );
  };
  useEffect(() => load(year), [year]);

  // One change at a time; the list is read again afterwards whatever the outcome.
  const change = async (call: () => Promise<object>) => {
    if (busy) return;
    setBusy(true);
    try {
      const problems = messagesOf(await call());
      if (problems) showToast(problems.join('. '));
    } catch (error) {
      showToast(errorText(error));
    } finally {
      setBusy(false);
      load(shown.current);
    }
  };

  return (
    <div class="stack admin-screen holidays-screen">
      <div class="section-head">
        <h2>Feriados</h2>
        <div class="actions">
          <label class="field">
            <span class="field-label">Año</span>
            <select
              value={String(calendar?.year ?? '')}
              onChange={(event) => setYear(Number((event.currentTarget as HTMLSelectElement).value))}
            >
              {(calendar?.years ?? []).map((option) => (
                <option key={option} value={String(option)}>
                  {option}
                </option>
              ))}
            </select>
          </label>
          <button type="button" class="primary" onClick={() => setAdding(true)} disabled={adding}>
            + Agregar día
          </button>
        </div>
      </div>
      <p class="muted">
        Los feriados nacionales se cargan solos. Agregá los días que el consultorio no atiende (un puente, un feriado
        local, un cierre propio); en esos días no se dan turnos.
      </p>

      {adding && calendar && (
        <AddDayForm
          years={calendar.years}
          onCancel={() => setAdding(false)}
          onAdded={(added, appointments) => {
            setAdding(false);
            setClosedOn(appointments.length > 0 ? appointments : null);
            const addedYear = Number(added.slice(0, 4));
            if (addedYear !== shown.current) setYear(addedYear);
            else load(shown.current);
          }}
        />
      )}

      {closedOn && touched && (
        <div class="card stack closed-touched">
          <div class="card-head">
            <h3>Turnos dados en los días cerrados</h3>
            <button type="button" class="link" aria-label="Cerrar" onClick={() => setClosedOn(null)}>
              ✕
            </button>
          </div>
          {touched(closedOn)}
        </div>
      )}

      {failure && <p class="error">{failure}</p>}
      {!calendar && !failure && <p class="muted">Cargando…</p>}
      {calendar && (
        <div class="table-wrap">
          <table class="table">
            <tbody>
              {calendar.days.map((day) => (
                <DayRow key={`${day.date}-${day.national}`} day={day} busy={busy} change={change} />
              ))}
              {calendar.days.length === 0 && (
                <tr>
                  <td colSpan={2} class="muted empty-row">
                    No hay feriados cargados para {calendar.year}.
                  </td>
                </tr>
              )}
            </tbody>
          </table>
        </div>
      )}
    </div>
  );
}

interface DayRowProps {
  day: CalendarDay;
  busy: boolean;
  change: (call: () => Promise<object>) => void;
}

function DayRow({ day, busy, change }: DayRowProps) {
  const warning = bookedWarning(day);
  return (
    <tr class={day.open ? 'inactive holiday-row' : 'holiday-row'} data-date={day.date}>
      <td>
        <span class="holiday-line">{dayLine(day)}</span>
        {day.national && <span class="tag">nacional</span>}
        {day.open && <span class="tag">se atiende</span>}
        {warning && <div class="warn">{warning}</div>}
      </td>
      <td class="row-actions">
        {day.national ? (
          <button
            type="button"
            disabled={busy}
            onClick={() => change(() => hostCall('setHolidayOpen', { date: day.date, open: !day.open }))}
          >
            {day.open ? 'No se atiende' : 'Se atiende'}
          </button>
        ) : (
          <button type="button" disabled={busy} onClick={() => change(() => hostCall('removeClosedDay', { date: day.date }))}>
            Quitar
          </button>
        )}
      </td>
    </tr>
  );
}

interface AddDayFormProps {
  years: number[];
  onCancel: () => void;
  /** The first day closed, and the appointments given on the days closed. */
  onAdded: (date: string, appointments: readonly TouchedAppointment[]) => void;
}

function AddDayForm({ years, onCancel, onAdded }: AddDayFormProps) {
  const [date, setDate] = useState('');
  const [to, setTo] = useState('');
  const [name, setName] = useState('');
  const [errors, setErrors] = useState<string[]>([]);
  const [saving, setSaving] = useState(false);
  const dateRef = useRef<HTMLInputElement>(null);
  useEffect(() => dateRef.current?.focus(), []);
  const typed = (event: Event) => (event.currentTarget as HTMLInputElement).value;

  const save = async (event: Event) => {
    event.preventDefault();
    if (saving) return;
    setSaving(true);
    try {
      const reply = await hostCall('addClosedDay', { date, name, ...(to ? { to } : {}) });
      const problems = messagesOf(reply);
      if (problems) setErrors(problems);
      else {
        const appointments = 'appointments' in reply ? (reply.appointments ?? []) : [];
        if ('booked' in reply && reply.booked > 0 && appointments.length === 0) {
          showToast(`${bookedWarning({ booked: reply.booked, open: false })}: avisá a los pacientes.`);
        }
        onAdded(date, appointments);
      }
    } catch (failure) {
      setErrors([errorText(failure)]);
    } finally {
      setSaving(false);
    }
  };

  return (
    <form class="card stack" noValidate onSubmit={save}>
      <div class="form-row">
        <label class="field">
          <span class="field-label">Fecha</span>
          <DateField
            inputRef={dateRef}
            min={`${years[0]}-01-01`}
            max={`${years[years.length - 1]}-12-31`}
            value={date}
            onValue={setDate}
          />
        </label>
        <label class="field">
          <span class="field-label">Hasta (opcional, para varios días)</span>
          <DateField
            min={`${years[0]}-01-01`}
            max={`${years[years.length - 1]}-12-31`}
            value={to}
            allowEmpty
            onValue={setTo}
          />
        </label>
        <label class="field">
          <span class="field-label">Nombre</span>
          <input
            type="text"
            maxLength={80}
            placeholder="Ej: puente, feriado local, cierre por vacaciones"
            value={name}
            onInput={(e) => setName(typed(e))}
          />
        </label>
      </div>
      <ErrorList errors={errors} />
      <FormFooter onCancel={onCancel} busy={saving} />
    </form>
  );
}
