// Draws a made-up busy day into an element that is never shown, while the sign-in screen waits
// for a PIN: the page's engine compiles and tunes the grid's and the cards' code on first use, so
// the first real day drawn after the PIN (80 cards on a busy practice) runs code that is ready.
// Touches no data and leaves nothing behind.

import { h, render } from 'preact';

import { Timestamp } from '../store';
import { todayInPractice, weekdayOf, zonedIso } from '../ui/practiceTime';
import { DayGrid } from './DayGrid';
import type { Appointment, Professional } from './records';

const COLUMNS = 4;
const CARDS_PER_COLUMN = 12;
const STATUSES = ['RESERVADO', 'CONFIRMADO', 'EN_SALA', 'ATENDIDO'];

function madeUpDay(date: string): { columns: Professional[]; appointments: Appointment[] } {
  const weekday = weekdayOf(date);
  const columns: Professional[] = [];
  const appointments: Appointment[] = [];
  const dayStart = Date.parse(zonedIso(date, '08:00') ?? '');
  for (let column = 0; column < COLUMNS; column += 1) {
    const id = `calentamiento-${column}`;
    columns.push({
      id,
      firstName: 'Nombre',
      lastName: `Apellido ${column}`,
      specialties: ['Clínica médica'],
      color: '#0f766e',
      schedule: [{ weekday, start: '08:00', end: '14:00' }],
    } as Professional);
    for (let card = 0; card < CARDS_PER_COLUMN; card += 1) {
      const start = dayStart + card * 30 * 60_000;
      appointments.push({
        id: `${id}-${card}`,
        professionalId: id,
        patientName: 'Apellido, Nombre',
        typeName: 'Consulta',
        insurerName: card % 2 ? 'Particular' : null,
        startsAt: Timestamp.fromMillis(start),
        endsAt: Timestamp.fromMillis(start + (card % 3 ? 20 : 10) * 60_000),
        localDate: date,
        status: STATUSES[card % STATUSES.length],
        isOverbook: card % 5 === 4,
      });
    }
  }
  return { columns, appointments };
}

/** Draws the made-up day `rounds` times into a detached element and takes it down again. */
export function warmUpDayGrid(rounds = 3): void {
  const date = todayInPractice();
  const { columns, appointments } = madeUpDay(date);
  const range = { start: 480, end: 840 };
  const nothing = () => undefined;
  // In the document but out of sight, of reach and of the page's layout: the first round is laid
  // out, which also loads the cards' fonts (each new face and size costs the first text drawn in
  // it a few milliseconds).
  const host = document.createElement('div');
  host.setAttribute('aria-hidden', 'true');
  host.inert = true;
  host.style.cssText =
    'position:fixed;left:-20000px;top:0;width:1200px;height:800px;visibility:hidden;contain:strict;pointer-events:none';
  document.body.appendChild(host);
  try {
    for (let round = 0; round < rounds; round += 1) {
      render(
        h(DayGrid, { date, columns, appointments, range, selectedId: null, onSelect: nothing, onFreeClick: nothing }),
        host,
      );
      if (round === 0) void host.offsetHeight;
      render(null, host);
    }
  } finally {
    host.remove();
  }
}
