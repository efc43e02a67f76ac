// The day grid: a time column and one column per professional, 2 pixels per minute, with the
// header row kept on top while the body scrolls. A column shows the professional's open hours of
// the weekday over a grey ground with dashed half-hour lines, the appointment cards and, on today,
// the now line. A press on free space asks for a new appointment at that time.

import { useMemo } from 'preact/hooks';

import { memo } from './memo';
import { useNow } from './agendaClock';
import { besideOverbook, openBlocks } from './agendaDay';
import { AppointmentCard } from './AppointmentCard';
import {
  clickMinute,
  halfHours,
  MIN_COLUMN_PX,
  minuteOffsetPx,
  rangeHeightPx,
  TIME_COLUMN_PX,
  type TimeRange,
} from './dayGeometry';
import { minuteOfDay, minutesClock, todayInPractice } from '../ui/practiceTime';
import { colorOf, specialtiesOf, type Appointment, type Professional } from './records';

interface DayGridProps {
  date: string;
  columns: readonly Professional[];
  appointments: readonly Appointment[];
  range: TimeRange;
  selectedId: string | null;
  onSelect: (appointmentId: string) => void;
  /** Null when the person may not book. */
  onFreeClick: ((professionalId: string, minute: number) => void) | null;
}

export function DayGrid({ date, columns, appointments, range, selectedId, onSelect, onFreeClick }: DayGridProps) {
  const byProfessional = new Map<string, Appointment[]>();
  for (const appointment of appointments) {
    const id = appointment.professionalId ?? '';
    const list = byProfessional.get(id);
    if (list) list.push(appointment);
    else byProfessional.set(id, [appointment]);
  }
  const height = rangeHeightPx(range);
  const minWidth = TIME_COLUMN_PX + MIN_COLUMN_PX * columns.length;
  const template = `${TIME_COLUMN_PX}px repeat(${columns.length}, minmax(${MIN_COLUMN_PX}px, 1fr))`;

  return (
    <div class="day-grid">
      <div class="grid-table" style={{ gridTemplateColumns: template, minWidth: `${minWidth}px` }}>
        <div class="grid-corner" />
        {columns.map((professional) => (
          <ColumnHead key={professional.id} professional={professional} />
        ))}
        <TimeColumn range={range} height={height} />
        {columns.map((professional) => (
          <ProfessionalColumn
            key={professional.id}
            professional={professional}
            date={date}
            range={range}
            height={height}
            appointments={byProfessional.get(professional.id) ?? NONE}
            selectedId={selectedId}
            onSelect={onSelect}
            onFreeClick={onFreeClick}
          />
        ))}
      </div>
    </div>
  );
}

const NONE: readonly Appointment[] = [];

function ColumnHead({ professional }: { professional: Professional }) {
  const specialties = specialtiesOf(professional).join(', ');
  return (
    <div class="col-head" style={{ borderTopColor: colorOf(professional) }}>
      <strong class="col-name">
        {professional.firstName ?? ''} {professional.lastName ?? ''}
      </strong>
      {specialties && <span class="muted small col-specialties">{specialties}</span>}
    </div>
  );
}

const TimeColumn = memo(function TimeColumn({ range, height }: { range: TimeRange; height: number }) {
  return (
    <div class="time-col" style={{ height: `${height}px` }}>
      {halfHours(range).map((minute) => (
        <span key={minute} class="time-label" style={{ top: `${minuteOffsetPx(minute, range.start)}px` }}>
          {minutesClock(minute)}
        </span>
      ))}
    </div>
  );
});

interface ProfessionalColumnProps {
  professional: Professional;
  date: string;
  range: TimeRange;
  height: number;
  appointments: readonly Appointment[];
  selectedId: string | null;
  onSelect: (appointmentId: string) => void;
  onFreeClick: ((professionalId: string, minute: number) => void) | null;
}

function ProfessionalColumn(props: ProfessionalColumnProps) {
  const { professional, date, range, height, appointments, selectedId, onSelect, onFreeClick } = props;
  const color = colorOf(professional);
  const beside = useMemo(() => besideOverbook(appointments), [appointments]);

  // Only a press on the column itself is free space: cards catch their own, and the lines and
  // open blocks let presses through.
  const onClick = (event: MouseEvent) => {
    if (onFreeClick === null || event.target !== event.currentTarget) return;
    const column = event.currentTarget as HTMLElement;
    const offset = event.clientY - column.getBoundingClientRect().top;
    onFreeClick(professional.id, clickMinute(range, offset));
  };

  return (
    <div
      class={`prof-col${onFreeClick ? ' bookable' : ''}`}
      style={{ height: `${height}px` }}
      data-professional={professional.id}
      onClick={onClick}
    >
      <ColumnGround professional={professional} date={date} range={range} />
      {appointments.map((appointment) => (
        <AppointmentCard
          key={appointment.id}
          appointment={appointment}
          rangeStart={range.start}
          color={color}
          selected={appointment.id === selectedId}
          beside={beside.has(appointment.id)}
          onSelect={onSelect}
        />
      ))}
      <NowLine date={date} range={range} />
    </div>
  );
}

// The open blocks of the weekday, over the column's grey ground and its half-hour lines (drawn by
// the column's background, not one element per line): redrawn only with the day or the rules.
const ColumnGround = memo(function ColumnGround({
  professional,
  date,
  range,
}: {
  professional: Professional;
  date: string;
  range: TimeRange;
}) {
  return (
    <>
      {openBlocks(professional, date).map((block) => (
        <div
          key={`${block.start}-${block.end}`}
          class="open-block"
          style={{
            top: `${minuteOffsetPx(Math.max(block.start, range.start), range.start)}px`,
            height: `${minuteOffsetPx(Math.min(block.end, range.end), Math.max(block.start, range.start))}px`,
          }}
        />
      ))}
    </>
  );
});

function NowLine({ date, range }: { date: string; range: TimeRange }) {
  const now = useNow();
  if (todayInPractice(now) !== date) return null;
  const minute = minuteOfDay(now);
  if (minute < range.start || minute > range.end) return null;
  return <div class="now-line" style={{ top: `${minuteOffsetPx(minute, range.start) - 1}px` }} />;
}
