// "Sala de espera": who is waiting, longest first, with the minutes waited coloured from 15 and
// 30 minutes on. A press selects the appointment. The minutes follow the agenda's clock.

import { useNow } from './agendaClock';
import { waitClass, waitingMinutes, waitingRoom } from './agendaDay';
import { startText } from './appointmentText';
import { millisOf, textOf, type Appointment } from './records';

interface WaitingRoomProps {
  day: readonly Appointment[];
  /** With one column the professional's name says nothing and is left out. */
  singleColumn: boolean;
  onSelect: (appointmentId: string) => void;
}

export function WaitingRoom({ day, singleColumn, onSelect }: WaitingRoomProps) {
  const now = useNow();
  const waiting = waitingRoom(day);
  return (
    <section class="card waiting-room" data-tour="sala" aria-label="Sala de espera">
      <h2>Sala de espera ({waiting.length})</h2>
      {waiting.length === 0 ? (
        <p class="muted">Nadie esperando.</p>
      ) : (
        <ul class="wait-list">
          {waiting.map((appointment) => {
            const minutes = waitingMinutes(millisOf(appointment.arrivedAt), now);
            const turn = `turno ${startText(appointment)}`;
            return (
              <li key={appointment.id}>
                <button type="button" class="wait-entry" data-id={appointment.id} onClick={() => onSelect(appointment.id)}>
                  <span class="wait-who">
                    <strong>{textOf(appointment.patientName)}</strong>
                    <span class="muted small">
                      {singleColumn ? turn : `${textOf(appointment.professionalName)} · ${turn}`}
                    </span>
                  </span>
                  <span class={waitClass(minutes)}>{minutes} min</span>
                </button>
              </li>
            );
          })}
        </ul>
      )}
    </section>
  );
}
