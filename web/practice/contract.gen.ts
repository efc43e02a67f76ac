// Written by web/make_contract.mjs from `quelvo --list-commands --json`: do not edit. Change the
// core's command table (src/core/app/*_commands.cc) and run `node web/make_contract.mjs`.
// The commands practice/ serves and the records only they carry.
import type { DocumentData, TouchedAppointment } from '../store';

declare module '../store/commands' {
  interface Commands {
    addClosedDay: {
      access: 'admin';
      args: { date?: string | null; to?: string | null; name?: string | null };
      result: { messages: string[] } | CalendarChange;
    };
    createPractice: {
      access: 'anyone';
      args: {
        practice?: PracticeForm | null;
        solo: boolean;
        catalog: boolean;
        professional?: ProfessionalForm | null;
      };
      result: string | null;
    };
    listHolidayCalendar: {
      access: 'admin';
      args: { year: number };
      result: HolidayCalendar;
    };
    removeClosedDay: {
      access: 'admin';
      args: { date: string };
      result: { messages: string[] } | CalendarChange;
    };
    saveAppointmentType: {
      access: 'admin';
      args: { id?: string | null; type: DocumentData };
      result: SaveAnswer;
    };
    saveInsurer: {
      access: 'admin';
      args: { id?: string | null; insurer: InsurerForm };
      result: SaveAnswer;
    };
    savePracticeSettings: {
      access: 'admin';
      args: { form: PracticeSettingsForm };
      result: { messages: string[] } | { saved: boolean };
    };
    saveProfessional: {
      access: 'admin';
      args: { id?: string | null; professional: ProfessionalRecord };
      result: SaveAnswer;
    };
    setHolidayOpen: {
      access: 'admin';
      args: { date: string; open: boolean };
      result: { messages: string[] } | CalendarChange;
    };
  }
}

/** A changed day, with the appointments already given on it. */
export interface CalendarChange {
  date: string;
  booked: number;
  /** The last day closed, for a range. */
  to?: string;
  /** The appointments not cancelled on the days closed. */
  appointments?: TouchedAppointment[];
}

export interface PracticeForm {
  name: string;
  phone: string;
  address: string;
  email: string;
}

export interface ProfessionalForm {
  firstName: string;
  lastName: string;
  specialty: string;
  licenseNational: string;
}

export interface HolidayCalendar {
  year: number;
  years: number[];
  days: CalendarDay[];
}

/**
 * One day of the holiday calendar: `national` ones come from the law, the others the practice
 * added; `open` marks a national holiday the practice works; `booked` counts the appointments given
 * that day and not cancelled.
 */
export interface CalendarDay {
  date: string;
  name: string;
  national: boolean;
  open: boolean;
  booked: number;
}

export type SaveAnswer = { messages: string[] } | { id: string };

/**
 * The insurers form as typed: the plans as one text, separated by commas; the flags say what the
 * insurer pays a visit only with.
 */
export interface InsurerForm {
  name: string;
  plans: string;
  requiresAuthorization: boolean;
  requiresOrder?: boolean;
  requiresToken?: boolean;
  requiresSignature?: boolean;
  active: boolean;
}

/**
 * The practice settings form as typed, with the practice's `settings` map as the screen read it
 * when it filled the form: the notice settings the screen has no controls for travel back in it.
 */
export interface PracticeSettingsForm {
  name: string;
  address: string;
  mapsUrl: string;
  phone: string;
  email: string;
  soloProfesional: boolean;
  /** "Cerrar la sesión tras … minutos sin uso"; left out, the time as read. */
  idleSignOutMinutes?: number;
  /** "Pedir confirmación hasta … horas antes", as typed (blank: not asked for). */
  confirmationHours?: string;
  settingsAsRead?: DocumentData | null;
}

/**
 * A professional as its editor holds it: the stored document (without its id) with the edits.
 * Fields the editor does not show travel back as they came.
 */
export interface ProfessionalRecord {
  firstName: string;
  lastName: string;
  licenseNational?: string;
  licenseProvincial?: string;
  specialties: string[];
  color: string;
  onlineBooking: boolean;
  active: boolean;
  schedule: ScheduleRuleRecord[];
  insurers: Record<string, AcceptedInsurerRecord>;
  notify?: { enabled: boolean; email?: string };
  [field: string]: unknown;
}

/**
 * One weekly working-hours line of a professional. `maxOverbooks` is null while its field is empty;
 * `validTo` is left out for a rule without end.
 */
export interface ScheduleRuleRecord {
  weekday: number;
  start: string;
  end: string;
  slotMin: number;
  room?: string;
  maxOverbooks: number | null;
  validFrom: string;
  validTo?: string;
}

export interface AcceptedInsurerRecord {
  name: string;
  copay?: number;
  notes?: string;
}
