// The figures' two charts, plain SVG sized by their viewBox so they fit any width: the months'
// appointments as stacked bars (attended, absent, cancelled, pending), and the absences by
// weekday and hour as a heat map, each cell coloured by its share of absences and titled with
// its counts.

import type { AbsenceCell, FiguresRow } from './contract.gen';
import { barParts, heatColor, heatHours, heatText, niceScale, percentText, shortMonth } from './charts';

const PART_COLOURS = { attended: '#0f766e', absent: '#d92d20', cancelled: '#98a2b3', pending: '#84caff' } as const;

export function MonthBars({ rows }: { rows: readonly FiguresRow[] }) {
  const width = 640;
  const height = 220;
  const left = 36;
  const bottom = 28;
  const top = 10;
  const plotHeight = height - bottom - top;
  const { top: scaleTop, ticks } = niceScale(Math.max(0, ...rows.map((row) => row.given)));
  const slot = (width - left - 8) / Math.max(1, rows.length);
  const bar = Math.min(48, slot * 0.7);
  const y = (value: number) => top + plotHeight - (value / scaleTop) * plotHeight;
  return (
    <figure class="chart month-bars">
      <svg viewBox={`0 0 ${width} ${height}`} role="img" aria-label="Turnos por mes">
        {ticks.map((tick) => (
          <g key={tick}>
            <line x1={left} x2={width - 4} y1={y(tick)} y2={y(tick)} class="chart-grid" />
            <text x={left - 6} y={y(tick) + 4} text-anchor="end" class="chart-axis">
              {tick}
            </text>
          </g>
        ))}
        {rows.map((row, index) => {
          const x = left + slot * index + (slot - bar) / 2;
          let base = 0;
          return (
            <g key={row.key} class="chart-bar">
              <title>
                {`${row.name}: ${row.given} turnos — ${barParts(row)
                  .map((part) => `${part.value} ${part.label.toLowerCase()}`)
                  .join(', ')}`}
              </title>
              {barParts(row).map((part) => {
                const from = base;
                base += part.value;
                if (part.value === 0) return null;
                return <rect key={part.key} x={x} width={bar} y={y(base)} height={y(from) - y(base)} fill={PART_COLOURS[part.key]} />;
              })}
              <text x={x + bar / 2} y={height - 10} text-anchor="middle" class="chart-axis">
                {shortMonth(row.name)}
              </text>
            </g>
          );
        })}
      </svg>
      <figcaption class="chart-legend">
        {barParts(rows[0] ?? EMPTY_ROW).map((part) => (
          <span key={part.key}>
            <i style={{ background: PART_COLOURS[part.key] }} />
            {part.label}
          </span>
        ))}
      </figcaption>
    </figure>
  );
}

const EMPTY_ROW: FiguresRow = {
  key: '',
  name: '',
  given: 0,
  attended: 0,
  absent: 0,
  cancelledByPatient: 0,
  cancelledByPractice: 0,
  pending: 0,
  moved: 0,
  bookedMinutes: 0,
  workingMinutes: 0,
  occupancy: null,
  absenceRate: null,
};

const WEEKDAYS: readonly [number, string][] = [
  [1, 'Lun'],
  [2, 'Mar'],
  [3, 'Mié'],
  [4, 'Jue'],
  [5, 'Vie'],
  [6, 'Sáb'],
  [0, 'Dom'],
];
const DAY_NAMES = ['Domingo', 'Lunes', 'Martes', 'Miércoles', 'Jueves', 'Viernes', 'Sábado'];

export function AbsenceHeatMap({ cells }: { cells: readonly AbsenceCell[] }) {
  const hours = heatHours(cells);
  const days = WEEKDAYS.filter(([weekday]) => cells.some((cell) => cell.weekday === weekday));
  if (hours.length === 0 || days.length === 0) return <p class="muted">Sin turnos atendidos ni ausentes en el período.</p>;
  const cellWidth = 44;
  const cellHeight = 30;
  const left = 40;
  const top = 22;
  const width = left + hours.length * cellWidth + 4;
  const height = top + days.length * cellHeight + 4;
  const find = (weekday: number, hour: number) => cells.find((cell) => cell.weekday === weekday && cell.hour === hour);
  return (
    <figure class="chart heat-map">
      <svg viewBox={`0 0 ${width} ${height}`} role="img" aria-label="Ausencias por día y hora" style={{ maxWidth: `${width * 1.4}px` }}>
        {hours.map((hour, column) => (
          <text key={hour} x={left + column * cellWidth + cellWidth / 2} y={14} text-anchor="middle" class="chart-axis">
            {`${String(hour).padStart(2, '0')}`}
          </text>
        ))}
        {days.map(([weekday, label], row) => (
          <g key={weekday}>
            <text x={left - 6} y={top + row * cellHeight + cellHeight / 2 + 4} text-anchor="end" class="chart-axis">
              {label}
            </text>
            {hours.map((hour, column) => {
              const cell = find(weekday, hour);
              const x = left + column * cellWidth;
              const y = top + row * cellHeight;
              if (!cell) return <rect key={hour} x={x + 1} y={y + 1} width={cellWidth - 2} height={cellHeight - 2} class="heat-empty" />;
              const rate = cell.absent / cell.settled;
              return (
                <g key={hour} class="heat-cell">
                  <title>{`${DAY_NAMES[weekday] ?? ''} ${String(hour).padStart(2, '0')}:00: ${cell.absent} ${
                    cell.absent === 1 ? 'ausente' : 'ausentes'
                  } de ${cell.settled} (${percentText(rate)})`}</title>
                  <rect x={x + 1} y={y + 1} width={cellWidth - 2} height={cellHeight - 2} rx={3} fill={heatColor(rate)} />
                  <text x={x + cellWidth / 2} y={y + cellHeight / 2 + 4} text-anchor="middle" class="heat-label" fill={heatText(rate)}>
                    {`${Math.round(rate * 100)}%`}
                  </text>
                </g>
              );
            })}
          </g>
        ))}
      </svg>
      <figcaption class="muted small">Ausentes sobre atendidos más ausentes, por día y hora del turno.</figcaption>
    </figure>
  );
}
