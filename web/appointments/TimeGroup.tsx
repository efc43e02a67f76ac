// The booking dialog's "Horario" group: the free starts of the day as buttons (or why there are
// none), or, for an overbook, a typed time.

import { slotClock } from './bookingForm';

export interface FreeStarts {
  /** null while not loaded. */
  slots: string[] | null;
  closedReason: string;
}

interface TimeGroupProps {
  free: FreeStarts;
  chosen: string;
  onChoose: (slot: string) => void;
  overbook: boolean;
  onOverbook: (on: boolean) => void;
  overbookTime: string;
  onOverbookTime: (time: string) => void;
  /** False while moving an appointment, which takes a free start. */
  allowOverbook?: boolean;
  /** "Próximo día con lugar", offered when the day has no free start. */
  onNextDay?: () => void;
  searchingNextDay?: boolean;
}

export function TimeGroup(props: TimeGroupProps) {
  const { free, chosen, onChoose, overbook, allowOverbook = true, onNextDay } = props;
  return (
    <fieldset class="group time-group">
      <legend>Horario</legend>
      {allowOverbook && (
        <label class="check">
          <input type="checkbox" checked={overbook} onChange={(event) => props.onOverbook(event.currentTarget.checked)} />
          <span>Sobreturno</span>
        </label>
      )}
      {overbook ? (
        <label class="field overbook-time">
          <span class="field-label">Hora del sobreturno</span>
          <input
            type="time"
            step={300}
            value={props.overbookTime}
            onInput={(event) => props.onOverbookTime(event.currentTarget.value)}
          />
        </label>
      ) : free.slots === null ? (
        <p class="muted slots-note">Buscando horarios…</p>
      ) : free.slots.length === 0 ? (
        <div class="slots-none">
          <p class="muted slots-note">{free.closedReason || 'No hay horarios libres ese día.'}</p>
          {onNextDay && (
            <button type="button" class="next-day" disabled={props.searchingNextDay} onClick={onNextDay}>
              {props.searchingNextDay ? 'Buscando…' : 'Próximo día con lugar'}
            </button>
          )}
        </div>
      ) : (
        <div class="slots" role="group" aria-label="Horarios libres">
          {free.slots.map((slot) => (
            <button
              key={slot}
              type="button"
              class={`slot${slot === chosen ? ' chosen' : ''}`}
              aria-pressed={slot === chosen}
              onClick={() => onChoose(slot)}
            >
              {slotClock(slot)}
            </button>
          ))}
        </div>
      )}
    </fieldset>
  );
}
