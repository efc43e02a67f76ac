// "Sala de espera": who is waiting now, longest first, with the minutes waited coloured from 15
// and 30 minutes on; always today's, marked "hoy" while the grid shows another day. A press
// selects the appointment. The minutes follow the agenda's clock. A professional's own waiting
// room has "Hacer pasar" beside each patient, which calls them in (and shows the call on the
// waiting room's screen).

import { useNow } from './agendaClock';
import { waitClass, waitingMinutes, waitingRoom } from './agendaDay';
import { startText } from './appointmentText';
import { millisOf, textOf, type Appointment } from './records';

interface WaitingRoomProps {
  /** Today's appointments. */
  day: readonly Appointment[];
  /** The grid shows another day than today. */
  otherDay: boolean;
  /** With one column the professional's name says nothing and is left out. */
  singleColumn: boolean;
  onSelect: (appointmentId: string) => void;
  /** "Hacer pasar" beside each patient; left out where the list only selects. */
  onCallIn?: (appointmentId: string) => void;
  /** A call in on its way: its button waits. */
  busy?: boolean;
}

export function WaitingRoom({ day, otherDay, singleColumn, onSelect, onCallIn, busy = false }: WaitingRoomProps) {
  const now = useNow();
  const waiting = waitingRoom(day);
  return (
    <section class="card waiting-room" data-tour="sala" aria-label="Sala de espera">
      <h2>
        Sala de espera ({waiting.length}){otherDay && <span class="tag today-tag">hoy</span>}
      </h2>
      {waiting.length === 0 ? (
        <p class="muted">Nadie esperando.</p>
      ) : (
        <ul class="wait-list">
          {waiting.map((appointment) => {
            const minutes = waitingMinutes(millisOf(appointment.arrivedAt), now);
            const turn = `turno ${startText(appointment)}`;
            return (
              <li key={appointment.id} class={onCallIn ? 'wait-row' : undefined}>
                <button type="button" class="wait-entry" data-id={appointment.id} onClick={() => onSelect(appointment.id)}>
                  <span class="wait-who">
                    <strong>{textOf(appointment.patientName)}</strong>
                    <span class="muted small">
                      {singleColumn ? turn : `${textOf(appointment.professionalName)} · ${turn}`}
                    </span>
                  </span>
                  <span class={waitClass(minutes)}>{minutes} min</span>
                </button>
                {onCallIn && (
                  <button
                    type="button"
                    class="primary call-in"
                    disabled={busy}
                    aria-label={`Hacer pasar a ${textOf(appointment.patientName)}`}
                    onClick={() => onCallIn(appointment.id)}
                  >
                    Hacer pasar
                  </button>
                )}
              </li>
            );
          })}
        </ul>
      )}
    </section>
  );
}
