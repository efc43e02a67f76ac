// The day's sheet on paper: one page per professional column shown, each with the column's
// appointments that are not cancelled, in start order, and the figures of that column's day.
// Pure functions; the page's print style sheet lays it out.

import { dayFigures, type DayFigures } from './agendaDay';
import { startText } from './appointmentText';
import { millisOf, specialtiesOf, textOf, type Appointment, type Professional } from './records';
import { isCancelled, statusLabel } from './status';

export interface SheetRow {
  id: string;
  /** "HH:mm" of the start. */
  time: string;
  /** Overbooks ("sobreturnos") are marked "ST" beside the time. */
  overbook: boolean;
  patient: string;
  dni: string;
  phone: string;
  type: string;
  /**
   * The insurer and the member number, those present; printed joined with " · ", a line break
   * allowed only between them.
   */
  coverage: string[];
  reason: string;
  status: string;
}

export interface SheetPage {
  professionalId: string;
  /** "{firstName} {lastName}", as the agenda's column heads it. */
  professional: string;
  specialties: string;
  rows: SheetRow[];
  figures: string;
}

/** "{booked} turnos · {waiting} en sala · {attended} atendidos · {absent} ausentes". */
export function figuresLine(figures: DayFigures): string {
  return `${figures.booked} turnos · ${figures.waiting} en sala · ${figures.attended} atendidos · ${figures.absent} ausentes`;
}

export function sheetRow(appointment: Appointment): SheetRow {
  return {
    id: appointment.id,
    time: startText(appointment),
    overbook: appointment.isOverbook === true,
    patient: textOf(appointment.patientName),
    dni: textOf(appointment.patientDni),
    phone: textOf(appointment.patientPhone),
    type: textOf(appointment.typeName),
    coverage: [textOf(appointment.insurerName), textOf(appointment.memberNumber)].filter(Boolean),
    reason: textOf(appointment.reason),
    status: statusLabel(textOf(appointment.status)),
  };
}

const startOf = (appointment: Appointment) => millisOf(appointment.startsAt) ?? Number.POSITIVE_INFINITY;

/** The pages of the shown day: one per column, in column order, even when it has no rows. */
export function sheetPages(columns: readonly Professional[], day: readonly Appointment[]): SheetPage[] {
  return columns.map((professional) => {
    const own = day.filter((appointment) => appointment.professionalId === professional.id);
    const shown = own
      .filter((appointment) => !isCancelled(textOf(appointment.status)))
      // a regular appointment before an overbook at the same time, then by id: the same order
      // on every print
      .sort(
        (a, b) =>
          startOf(a) - startOf(b) ||
          Number(a.isOverbook === true) - Number(b.isOverbook === true) ||
          (a.id < b.id ? -1 : a.id > b.id ? 1 : 0),
      );
    return {
      professionalId: professional.id,
      professional: `${textOf(professional.firstName)} ${textOf(professional.lastName)}`.trim(),
      specialties: specialtiesOf(professional).join(', '),
      rows: shown.map(sheetRow),
      figures: figuresLine(dayFigures(own)),
    };
  });
}
