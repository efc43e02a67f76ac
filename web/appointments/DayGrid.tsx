// The day grid: a time column and one column per professional, 2 pixels per minute, with the
// header row kept on top while the body scrolls. A column shows the professional's open hours of
// the weekday over a grey ground with dashed half-hour lines, the appointment cards and, on today,
// the now line. The extra hours entered for the day open more of it, and its blocks and absences
// are drawn striped with their reason. A press on free space asks for a new appointment at that
// time. A card past the practice's point for a confirmation without one is marked.

import { useMemo } from 'preact/hooks';

import { memo } from './memo';
import { useNow } from './agendaClock';
import { besideOverbook, exceptionSpans, openBlocks, type ExceptionRecord } from './agendaDay';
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
import { isUnconfirmed } from './replies';

interface DayGridProps {
  date: string;
  columns: readonly Professional[];
  appointments: readonly Appointment[];
  range: TimeRange;
  selectedId: string | null;
  onSelect: (appointmentId: string) => void;
  /** Null when the person may not book. */
  onFreeClick: ((professionalId: string, minute: number) => void) | null;
  /** The stored schedule exceptions (blocks and extra hours). */
  exceptions?: readonly ExceptionRecord[];
  /** "Pedir confirmación hasta … horas antes"; 0 when the practice does not ask. */
  confirmationHours?: number;
}

export function DayGrid(props: DayGridProps) {
  const { date, columns, appointments, range, selectedId, onSelect, onFreeClick } = props;
  const exceptions = props.exceptions ?? NO_EXCEPTIONS;
  const confirmationHours = props.confirmationHours ?? 0;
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
            exceptions={exceptions}
            confirmationHours={confirmationHours}
          />
        ))}
      </div>
    </div>
  );
}

const NONE: readonly Appointment[] = [];
const NO_EXCEPTIONS: readonly ExceptionRecord[] = [];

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
  exceptions: readonly ExceptionRecord[];
  confirmationHours: number;
}

function ProfessionalColumn(props: ProfessionalColumnProps) {
  const { professional, date, range, height, appointments, selectedId, onSelect, onFreeClick } = props;
  const color = colorOf(professional);
  const beside = useMemo(() => besideOverbook(appointments), [appointments]);
  const now = useNow();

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
      <ColumnGround professional={professional} date={date} range={range} exceptions={props.exceptions} />
      {appointments.map((appointment) => (
        <AppointmentCard
          key={appointment.id}
          appointment={appointment}
          rangeStart={range.start}
          color={color}
          selected={appointment.id === selectedId}
          beside={beside.has(appointment.id)}
          unconfirmed={isUnconfirmed(appointment, props.confirmationHours, now)}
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
  exceptions,
}: {
  professional: Professional;
  date: string;
  range: TimeRange;
  exceptions: readonly ExceptionRecord[];
}) {
  const { blocks, extras } = exceptionSpans(exceptions, professional.id, date);
  const place = (span: { start: number; end: number }) => ({
    top: `${minuteOffsetPx(Math.max(span.start, range.start), range.start)}px`,
    height: `${minuteOffsetPx(Math.min(span.end, range.end), Math.max(span.start, range.start))}px`,
  });
  return (
    <>
      {[...openBlocks(professional, date), ...extras].map((block) => (
        <div key={`${block.start}-${block.end}`} class="open-block" style={place(block)} />
      ))}
      {blocks
        .filter((block) => block.end > range.start && block.start < range.end)
        .map((block) => (
          <div
            key={`b${block.start}-${block.end}`}
            class="blocked-block"
            title={block.reason ? `Agenda bloqueada: ${block.reason}` : 'Agenda bloqueada'}
            style={place(block)}
          >
            <span class="blocked-text small">{block.reason || 'Bloqueado'}</span>
          </div>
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
