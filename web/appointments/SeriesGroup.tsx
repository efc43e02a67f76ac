// The booking dialog's "Repetir" group: a series of sessions at the chosen start — the weekdays,
// how many appointments and every how many weeks — and, before "Dar turnos", what the core says
// of each occurrence: the ones that cannot be given and why, with the choice to give the rest.

import { useEffect, useRef, useState } from 'preact/hooks';

import { errorText } from '../ui/errorText';
import { PRACTICE_ZONE } from '../ui/practiceTime';
import { hostCall } from '../store';
import type { SeriesConflict } from './contract.gen';
import { WeekdayPicks } from './WeekdayPicks';

export interface SeriesForm {
  on: boolean;
  /** 1 Monday … 7 Sunday. */
  weekdays: number[];
  /** As typed. */
  count: string;
  everyWeeks: number;
  skipConflicts: boolean;
}

export function emptySeriesForm(isoWeekday: number): SeriesForm {
  return { on: false, weekdays: [isoWeekday], count: '10', everyWeeks: 1, skipConflicts: false };
}


/** How many appointments were typed: a whole number from 1 to 52, or null. */
export function seriesCount(typed: string): number | null {
  const text = typed.trim();
  if (!/^\d{1,2}$/.test(text)) return null;
  const count = Number(text);
  return count >= 1 && count <= 52 ? count : null;
}

/** "lun 16/3 10:00" of a start the core wrote. */
export function occurrenceText(startsAt: string): string {
  const parts = new Intl.DateTimeFormat('es-AR', {
    timeZone: PRACTICE_ZONE,
    weekday: 'short',
    day: 'numeric',
    month: 'numeric',
    hour: '2-digit',
    minute: '2-digit',
    hourCycle: 'h23',
  }).formatToParts(new Date(startsAt));
  const part = (type: string) => parts.find((each) => each.type === type)?.value ?? '';
  return `${part('weekday').replace('.', '')} ${part('day')}/${part('month')} ${part('hour')}:${part('minute')}`;
}

export interface SeriesCheck {
  /** Occurrences checked, and those refused. */
  total: number;
  conflicts: SeriesConflict[];
}

interface SeriesGroupProps {
  form: SeriesForm;
  onForm: (form: SeriesForm) => void;
  /** What the series is asked about; null until a start and a patient are chosen. */
  request: { professionalId: string; patientDni: string; typeId: string; firstStartsAt: string } | null;
  /** The last check, kept by the dialog for "Dar turnos". */
  check: SeriesCheck | null;
  onCheck: (check: SeriesCheck | null) => void;
  /** Raised to ask the core again with nothing changed (a time was taken meanwhile). */
  asks?: number;
}

export function SeriesGroup({ form, onForm, request, check, onCheck, asks = 0 }: SeriesGroupProps) {
  const [failure, setFailure] = useState('');
  const set = (change: Partial<SeriesForm>) => onForm({ ...form, ...change });
  const count = seriesCount(form.count);
  const asked = useRef(0);

  // Asked again at every change; an answer a later change has overtaken is dropped.
  const key = JSON.stringify([form.on, form.weekdays, count, form.everyWeeks, request, asks]);
  useEffect(() => {
    const mine = ++asked.current;
    onCheck(null);
    setFailure('');
    if (!form.on || count === null || request === null) return;
    hostCall('checkSeries', { ...request, weekdays: form.weekdays, count, everyWeeks: form.everyWeeks })
      .then((answer) => {
        if (mine !== asked.current) return;
        const conflicts = answer.occurrences.filter((each): each is SeriesConflict => each.reason !== null);
        onCheck({ total: answer.occurrences.length, conflicts });
      })
      .catch((problem: unknown) => mine === asked.current && setFailure(errorText(problem)));
  }, [key]);

  return (
    <fieldset class="group series-group">
      <legend>
        <label class="check">
          <input type="checkbox" checked={form.on} onChange={(event) => set({ on: event.currentTarget.checked })} />
          <span>Repetir</span>
        </label>
      </legend>
      {form.on && (
        <div class="stack series-fields">
          <div class="form-row">
            <div class="field">
              <span class="field-label">Días</span>
              <WeekdayPicks days={form.weekdays} onDays={(weekdays) => set({ weekdays })} label="Días de la serie" />
            </div>
            <label class="field series-count">
              <span class="field-label">Cuántos turnos</span>
              <input
                type="text"
                inputMode="numeric"
                maxLength={2}
                value={form.count}
                aria-invalid={count === null ? 'true' : undefined}
                onInput={(event) => set({ count: event.currentTarget.value })}
              />
            </label>
            <label class="field">
              <span class="field-label">Cada</span>
              <select value={String(form.everyWeeks)} onChange={(event) => set({ everyWeeks: Number(event.currentTarget.value) })}>
                <option value="1">1 semana</option>
                <option value="2">2 semanas</option>
                <option value="3">3 semanas</option>
                <option value="4">4 semanas</option>
              </select>
            </label>
          </div>
          {count === null && <p class="field-error">Poné de 1 a 52 turnos.</p>}
          {count !== null && request === null && (
            <p class="muted small">Elegí el horario y el paciente para ver si se pueden dar todos.</p>
          )}
          {failure && <p class="error small">{failure}</p>}
          {check && check.conflicts.length === 0 && (
            <p class="small series-ok">Se pueden dar los {check.total} turnos.</p>
          )}
          {check && check.conflicts.length > 0 && (
            <div class="series-conflicts" role="status">
              <p class="warn small">
                {check.conflicts.length === 1
                  ? `1 de los ${check.total} turnos no se puede dar:`
                  : `${check.conflicts.length} de los ${check.total} turnos no se pueden dar:`}
              </p>
              <ul class="small">
                {check.conflicts.map((each) => (
                  <li key={each.startsAt}>
                    <strong>{occurrenceText(each.startsAt)}</strong> — {each.reason}
                  </li>
                ))}
              </ul>
              {check.conflicts.length < check.total && (
                <label class="check">
                  <input
                    type="checkbox"
                    checked={form.skipConflicts}
                    onChange={(event) => set({ skipConflicts: event.currentTarget.checked })}
                  />
                  <span>Dar los otros {check.total - check.conflicts.length} y saltear esos</span>
                </label>
              )}
            </div>
          )}
        </div>
      )}
    </fieldset>
  );
}
