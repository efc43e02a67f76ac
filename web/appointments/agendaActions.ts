// What other screens shown inside the agenda (the patient's card, for one) may ask of it: open
// the new-appointment dialog with chosen defaults, and show one appointment on its day.

import { createContext } from 'preact';
import { useContext } from 'preact/hooks';

/** Where the new-appointment dialog starts. */
export interface NewAppointmentDefaults {
  /** ISO date. */
  date: string;
  professionalId?: string;
  /** "HH:mm" in the practice zone. */
  time?: string;
  /** A patient already chosen: the dialog opens with that patient, or registers that DNI. */
  patientDni?: string;
  /** The appointment being moved: the dialog books the new time and cancels it in one step; with
   * `series`, the following ones of its series move by the same shift in that step too. */
  moving?: { appointmentId: string; typeId?: string; series?: boolean };
}

export interface AgendaActions {
  /** Opens the dialog; a missing date is the day shown, a missing professional the first column's. */
  openNewAppointment(defaults?: Partial<NewAppointmentDefaults>): void;
  /** Shows `isoDate` and selects the appointment `appointmentId` on it. */
  showAppointment(appointmentId: string, isoDate: string): void;
}

export const AgendaActionsContext = createContext<AgendaActions | null>(null);

/** The surrounding agenda's actions; null outside an agenda. */
export function useAgendaActions(): AgendaActions | null {
  return useContext(AgendaActionsContext);
}
