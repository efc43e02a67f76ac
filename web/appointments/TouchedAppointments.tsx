// The appointments a block or a closed day touches, which stay given until the front desk deals
// with them: "Avisar a los N" opens the round of notices for exactly those, each with its
// cancellation, and "Mover" takes one to the agenda with the move already open.

import { useState } from 'preact/hooks';

import { counted } from '../ui/counted';
import type { TouchedAppointment } from '../store';
import { NoticeRound } from './NoticeRound';

interface TouchedAppointmentsProps {
  appointments: readonly TouchedAppointment[];
  /** The one professional whose appointments the person reaches; null for all. */
  professionalId: string | null;
  /** "Mover": the agenda on the appointment's day, moving it; left out where it cannot be moved. */
  onMove?: (appointment: TouchedAppointment) => void;
  /** What the list is about, before the count ("En esos días"). */
  lead?: string;
}

export function TouchedAppointments({ appointments, professionalId, onMove, lead }: TouchedAppointmentsProps) {
  const [notifying, setNotifying] = useState(false);
  if (appointments.length === 0) return null;
  const count = appointments.length;
  return (
    <section class="touched" aria-label="Turnos afectados">
      <p class="warn touched-count">
        {lead ? `${lead} hay ` : 'Hay '}
        {count === 1 ? '1 turno dado' : `${count} turnos dados`}: avisales a los pacientes y movelos.
      </p>
      <div class="actions">
        <button type="button" class="primary notify-touched" onClick={() => setNotifying(true)}>
          {count === 1 ? 'Avisar al paciente' : `Avisar a los ${count}`}
        </button>
      </div>
      <ul class="touched-list">
        {appointments.map((appointment) => (
          <li key={appointment.id} class="touched-row" data-id={appointment.id}>
            <span class="touched-when">
              {appointment.day} {appointment.time}
            </span>
            <span class="touched-who">
              <strong>{appointment.patientName}</strong>
              <span class="muted small">
                {appointment.professionalName}
                {appointment.patientPhone ? ` · ${appointment.patientPhone}` : ''}
              </span>
            </span>
            {onMove && (
              <button type="button" onClick={() => onMove(appointment)}>
                Mover
              </button>
            )}
          </li>
        ))}
      </ul>
      {notifying && (
        <NoticeRound
          professionalId={professionalId}
          appointmentIds={appointments.map((appointment) => appointment.id)}
          title={`Avisar a ${counted(count, 'paciente', 'pacientes')}`}
          onClose={() => setNotifying(false)}
        />
      )}
    </section>
  );
}
