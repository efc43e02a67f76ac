// One appointment on the day grid: placed by its times, coloured by its status, bordered in its
// professional's colour, and announced with its status word, so the colour is never the only
// sign. A press selects it. An overbook is drawn on the right part of the column and grows
// downwards as needed, so its time and name are read whole; a regular card beside it keeps the
// left part, its name wrapping there, so the overbook never covers it.

import { appointmentSpan } from './agendaDay';
import { cardMeta, cardStatusWords, cardTooltip, startText } from './appointmentText';
import { cardBox } from './dayGeometry';
import { memo } from './memo';
import { textOf, type Appointment } from './records';

interface AppointmentCardProps {
  appointment: Appointment;
  rangeStart: number;
  color: string;
  selected: boolean;
  /** An overbook lies beside it: it keeps the column's left part. */
  beside?: boolean;
  /** Past the practice's point for a confirmation without one. */
  unconfirmed?: boolean;
  onSelect: (appointmentId: string) => void;
}

export const AppointmentCard = memo(function AppointmentCard(props: AppointmentCardProps) {
  const { appointment, rangeStart, color, selected, beside = false, unconfirmed = false, onSelect } = props;
  const span = appointmentSpan(appointment);
  if (span === null) return null;
  const box = cardBox(span, rangeStart);
  const status = textOf(appointment.status);
  const overbook = appointment.isOverbook === true;
  const meta = box.short ? '' : cardMeta(appointment);
  const classes = [
    'appt',
    `st-${status}`,
    `tone-${status}`,
    overbook && 'overbook',
    beside && 'beside-overbook',
    box.short && 'short',
    selected && 'selected',
    unconfirmed && 'unconfirmed',
  ]
    .filter(Boolean)
    .join(' ');
  const select = () => onSelect(appointment.id);

  return (
    <div
      class={classes}
      role="button"
      tabIndex={0}
      aria-pressed={selected}
      title={cardTooltip(appointment)}
      data-id={appointment.id}
      style={{ top: `${box.top}px`, [overbook ? 'minHeight' : 'height']: `${box.height}px`, borderLeftColor: color }}
      onClick={select}
      onKeyDown={(event) => {
        if (event.key === 'Enter' || event.key === ' ') {
          event.preventDefault();
          select();
        }
      }}
    >
      <div class="appt-line">
        <strong class="appt-time">{startText(appointment)}</strong>
        <span class="appt-name">{textOf(appointment.patientName)}</span>
        <span class="visually-hidden">{cardStatusWords(appointment)}</span>
        {overbook && <span class="tag appt-st">ST</span>}
        {typeof appointment.seriesIndex === 'number' && typeof appointment.seriesCount === 'number' && (
          <span class="tag series-tag" title="Turno de una serie">
            {appointment.seriesIndex}/{appointment.seriesCount}
          </span>
        )}
        {unconfirmed && <span class="tag unconfirmed-tag">Sin confirmar</span>}
      </div>
      {meta && <div class="appt-meta">{meta}</div>}
    </div>
  );
});
