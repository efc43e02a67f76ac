// The figures' charts drawn as plain SVG: the scale of a bar chart (a round top and its ticks),
// the bars of each month stacked by what became of its appointments, and the colour of a cell of
// the absences' heat map. Pure functions; the components draw what these give.

import type { AbsenceCell, FiguresRow } from './contract.gen';

/** A round top for a bar chart whose largest bar is `max`, and the ticks up to it. */
export function niceScale(max: number, wantedTicks = 4): { top: number; ticks: number[] } {
  if (!(max > 0)) return { top: 1, ticks: [0, 1] };
  const rough = max / wantedTicks;
  const magnitude = 10 ** Math.floor(Math.log10(rough));
  const step = [1, 2, 5, 10].map((n) => n * magnitude).find((candidate) => candidate >= rough) ?? 10 * magnitude;
  const top = Math.ceil(max / step) * step;
  const ticks: number[] = [];
  for (let tick = 0; tick <= top + step / 2; tick += step) ticks.push(Math.round(tick * 1e6) / 1e6);
  return { top, ticks };
}

export interface BarPart {
  key: 'attended' | 'absent' | 'cancelled' | 'pending';
  label: string;
  value: number;
}

/** What became of a month's given appointments, bottom to top. */
export function barParts(row: FiguresRow): BarPart[] {
  return [
    { key: 'attended', label: 'Atendidos', value: row.attended },
    { key: 'absent', label: 'Ausentes', value: row.absent },
    { key: 'cancelled', label: 'Cancelados', value: row.cancelledByPatient + row.cancelledByPractice },
    { key: 'pending', label: 'Pendientes', value: row.pending },
  ];
}

/** "mar 26" of "Marzo de 2026". */
export function shortMonth(name: string): string {
  const match = /^(\p{L}{3})\p{L}* de (\d{4})$/u.exec(name);
  return match ? `${(match[1] ?? '').toLowerCase()} ${(match[2] ?? '').slice(2)}` : name;
}

// White at no absences to the danger colour at half of them or more.
const LOW = [255, 255, 255];
const HIGH = [180, 35, 24];

/** The fill of a heat-map cell of absence `rate` (0 to 1). */
export function heatColor(rate: number): string {
  const t = Math.max(0, Math.min(1, rate / 0.5));
  const mix = LOW.map((low, i) => Math.round(low + ((HIGH[i] ?? low) - low) * t));
  return `rgb(${mix.join(', ')})`;
}

/** Dark text on a light cell, white on a dark one. */
export function heatText(rate: number): string {
  return rate >= 0.3 ? '#fff' : '#101828';
}

/** The hours the heat map spans: the first to the last hour with a settled appointment. */
export function heatHours(cells: readonly AbsenceCell[]): number[] {
  if (cells.length === 0) return [];
  const hours = cells.map((cell) => cell.hour);
  const first = Math.min(...hours);
  const last = Math.max(...hours);
  return Array.from({ length: last - first + 1 }, (_, i) => first + i);
}

/** "25 %" of 0.25; "—" for none. */
export function percentText(ratio: number | null): string {
  if (ratio === null) return '—';
  const value = Math.round(ratio * 1000) / 10;
  return `${String(value).replace('.', ',')} %`;
}
