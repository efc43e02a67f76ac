// Written by web/make_contract.mjs from `quelvo --list-commands --json`: do not edit. Change the
// core's command table (src/core/app/*_commands.cc) and run `node web/make_contract.mjs`.
// The commands appointments/ serves and the records only they carry.
import type { DocumentData, Timestamp, TouchedAppointment } from '../store';

declare module '../store/commands' {
  interface Commands {
    appointmentNotice: {
      access: 'member';
      args: { appointmentId: string };
      result: NoticeText;
    };
    bookAppointment: {
      access: 'member';
      args: {
        professionalId: string;
        patientDni: string;
        startsAt: string;
        typeId?: string | null;
        durationMin?: number | null;
        isOverbook?: boolean | null;
        reason?: string | null;
        source?: string | null;
      };
      result: { appointmentId: string; publicToken: string };
    };
    bookSeries: {
      access: 'member';
      args: {
        professionalId: string;
        patientDni: string;
        typeId?: string | null;
        firstStartsAt: string;
        weekdays: number[];
        count: number;
        everyWeeks?: number | null;
        skipConflicts?: boolean | null;
        durationMin?: number | null;
        reason?: string | null;
      };
      result: SeriesBooked | SeriesConflicts;
    };
    cancelAppointment: {
      access: 'member';
      args: { appointmentId: string; reason?: string | null; byPatient?: boolean | null };
      result: null;
    };
    cancelSeriesFrom: {
      access: 'member';
      args: { appointmentId: string; reason?: string | null; byPatient?: boolean | null };
      result: { cancelled: number };
    };
    cashReport: {
      access: 'member';
      args: { date: string; memberId?: string | null };
      result: CashReportData;
    };
    changeAppointmentStatus: {
      access: 'member';
      args: { appointmentId: string; status: string };
      result: null;
    };
    checkPatientForm: {
      access: 'member';
      args: {
        firstName?: string | null;
        lastName?: string | null;
        phone?: string | null;
        email?: string | null;
        insurerId?: string | null;
        plan?: string | null;
        memberNumber?: string | null;
        whatsappConsent?: boolean | null;
      };
      result: PatientFormProblems;
    };
    checkSeries: {
      access: 'member';
      args: {
        professionalId: string;
        patientDni: string;
        typeId?: string | null;
        firstStartsAt: string;
        weekdays: number[];
        count: number;
        everyWeeks?: number | null;
        skipConflicts?: boolean | null;
        durationMin?: number | null;
        reason?: string | null;
      };
      result: { occurrences: { startsAt: string; reason: string | null }[] };
    };
    closeCash: {
      access: 'member';
      args: { date: string; counted: string };
      result: CashClose;
    };
    closedDay: {
      access: 'member';
      args: { date: string };
      result: { date: string; name: string | null };
    };
    exportInsurerReport: {
      access: 'member';
      args: {
        month: string;
        professionalId?: string | null;
        includeAbsent?: boolean | null;
        dest: string;
        format?: string | null;
      };
      result: { path: string; visits: number };
    };
    exportPracticeStatistics: {
      access: 'member';
      args: { from: string; to: string; professionalId?: string | null; dest: string };
      result: { path: string; given: number };
    };
    getAvailability: {
      access: 'member';
      args: {
        professionalId: string;
        date: string;
        typeId?: string | null;
        durationMin?: number | null;
      };
      result: { slots: string[]; closedReason?: string };
    };
    insurerReport: {
      access: 'member';
      args: { month: string; professionalId?: string | null; includeAbsent?: boolean | null };
      result: InsurerReportData;
    };
    listExceptions: {
      access: 'member';
      args: { from: string; to: string; professionalId?: string | null };
      result: ExceptionEntry[];
    };
    markNoticeSent: {
      access: 'member';
      args: { appointmentId: string; kind: string; channel: string };
      result: NoticeMark[];
    };
    moveAppointment: {
      access: 'member';
      args: {
        appointmentId: string;
        startsAt: string;
        professionalId?: string | null;
        typeId?: string | null;
        byPatient?: boolean | null;
      };
      result: { appointmentId: string; publicToken: string };
    };
    moveSeriesFrom: {
      access: 'member';
      args: { appointmentId: string; startsAt: string; byPatient?: boolean | null };
      result: { appointmentIds: string[] } | SeriesConflicts;
    };
    nextAvailableDay: {
      access: 'member';
      args: {
        professionalId: string;
        date: string;
        typeId?: string | null;
        durationMin?: number | null;
      };
      result: { date: string | null; slots?: string[]; message?: string };
    };
    noticeList: {
      access: 'member';
      args: { date?: string | null; appointmentIds?: string[] | null };
      result: NoticeListResult;
    };
    patientAppointments: {
      access: 'member';
      args: { dni: string };
      result: PatientCardData;
    };
    practiceStatistics: {
      access: 'member';
      args: { from: string; to: string; professionalId?: string | null };
      result: PracticeStatisticsData;
    };
    recordCoverage: {
      access: 'member';
      args: {
        appointmentId: string;
        orderNumber?: string | null;
        token?: string | null;
        authorization?: string | null;
        memberNumber?: string | null;
        plan?: string | null;
      };
      result: CoverageAnswer;
    };
    recordPayment: {
      access: 'member';
      args: {
        appointmentId?: string | null;
        amount: string;
        method: string;
        note?: string | null;
        patientDni?: string | null;
        professionalId?: string | null;
      };
      result: PaymentRecord;
    };
    registerPatient: {
      access: 'member';
      args: {
        dni: string;
        firstName: string;
        lastName: string;
        phone?: string | null;
        email?: string | null;
        insurerId?: string | null;
        plan?: string | null;
        memberNumber?: string | null;
        whatsappConsent?: boolean | null;
      };
      result: DocumentData & { id: string };
    };
    removeException: {
      access: 'member';
      args: { id: string };
      result: null;
    };
    removeNoticeMark: {
      access: 'member';
      args: { appointmentId: string; markId: string };
      result: NoticeMark[];
    };
    sampleNotice: {
      access: 'member';
      args: {
        name?: string | null;
        address?: string | null;
        mapsUrl?: string | null;
        phone?: string | null;
      };
      result: { subject: string; text: string; mapLink: string | null };
    };
    saveException: {
      access: 'member';
      args: {
        id?: string | null;
        professionalId?: string | null;
        from: string;
        to?: string | null;
        fromTime?: string | null;
        toTime?: string | null;
        kind: string;
        reason?: string | null;
      };
      result: { id: string; appointments: TouchedAppointment[] };
    };
    searchPatients: {
      access: 'member';
      args: { text?: string | null };
      result: PatientSearch;
    };
    updatePatient: {
      access: 'member';
      args: {
        dni: string;
        patient: {
          firstName?: string | null;
          lastName?: string | null;
          phone?: string | null;
          email?: string | null;
          insurerId?: string | null;
          plan?: string | null;
          memberNumber?: string | null;
          whatsappConsent?: boolean | null;
        };
      };
      result: PatientFormProblems | DocumentData & { id: string };
    };
    voidPayment: {
      access: 'member';
      args: { paymentId: string; reason?: string | null };
      result: PaymentRecord;
    };
    waitlistAdd: {
      access: 'member';
      args: {
        patientDni: string;
        professionalId?: string | null;
        typeId?: string | null;
        fromDate?: string | null;
        toDate?: string | null;
        weekdays?: number[] | null;
        fromTime?: string | null;
        toTime?: string | null;
        note?: string | null;
      };
      result: { id: string };
    };
    waitlistBook: {
      access: 'member';
      args: {
        id: string;
        professionalId: string;
        startsAt: string;
        typeId?: string | null;
        durationMin?: number | null;
        isOverbook?: boolean | null;
      };
      result: { appointmentId: string; publicToken: string };
    };
    waitlistList: {
      access: 'member';
      args: { professionalId?: string | null };
      result: WaitlistEntry[];
    };
    waitlistMatches: {
      access: 'member';
      args: { professionalId: string; startsAt: string; durationMin?: number | null };
      result: WaitlistMatch[];
    };
    waitlistOffer: {
      access: 'member';
      args: { id: string; professionalId: string; startsAt: string };
      result: null;
    };
    waitlistRemove: {
      access: 'member';
      args: { id: string };
      result: null;
    };
  }
}

export interface NoticeText {
  kind: string;
  subject: string;
  text: string;
  links: { mail?: string; whatsapp?: string; sms?: string };
  /** Why a phone's buttons are missing (a landline, a number that does not exist, no consent). */
  notes: string[];
  /** The name of the closed day the appointment falls on (its notice is then the cancellation). */
  closed: string | null;
  /** "Agenda bloqueada: {reason}" when a block of the professional covers it (the same). */
  blocked: string | null;
  sent: NoticeMark[];
}

/**
 * A notice already sent, as the core writes it, with the line that shows it and whether the person
 * asking may take it back ("Quitar marca": its author or Administración).
 */
export interface NoticeMark {
  id: string;
  kind: string;
  channel: string;
  at: Timestamp;
  byUid: string;
  byName: string;
  label: string;
  removable: boolean;
}

export interface SeriesBooked {
  seriesId: string;
  appointmentIds: string[];
  skipped: SeriesConflict[];
}

/** A time of a series the core refused, and why ("Es feriado: …", "El horario ya está ocupado"). */
export interface SeriesConflict {
  startsAt: string;
  reason: string;
}

export interface SeriesConflicts {
  conflicts: SeriesConflict[];
}

export interface CashReportData {
  date: string;
  /** "Viernes 27 de febrero de 2026" */
  dateLabel: string;
  memberId: string | null;
  everyone: boolean;
  totalCents: number;
  count: number;
  byMethod: { method: PaymentMethod; label: string; count: number; cents: number }[];
  byProfessional: (CashTally & { professionalId: string | null })[];
  people: (CashTally & { memberId: string; cashCents: number; close: CashClose | null })[];
  voids: { count: number; cents: number };
  payments: CashPaymentRow[];
  closes: CashClose[];
  /** The caller's own cash of the day and their newest close. */
  own: { memberId: string; cashCents: number; close: CashClose | null };
}

/** --- The cash desk --- */
export type PaymentMethod = 'EFECTIVO' | 'TRANSFERENCIA' | 'DEBITO' | 'CREDITO' | 'MERCADO_PAGO';

export interface CashTally {
  name: string;
  count: number;
  cents: number;
}

export interface CashClose {
  id: string;
  date: string;
  memberId: string;
  memberName: string;
  time: string;
  countedCents: number;
  expectedCents: number;
  differenceCents: number;
  payments: number;
}

/** A payment as the day's cash lists it. */
export interface CashPaymentRow extends PaymentRecord {
  time: string;
  methodLabel: string;
  voidTime: string | null;
  [field: string]: unknown;
}

export interface PaymentRecord {
  id: string;
  appointmentId: string | null;
  patientDni: string | null;
  patientName: string | null;
  professionalId: string | null;
  professionalName: string | null;
  insurerName: string | null;
  amountCents: number;
  method: PaymentMethod;
  note: string | null;
  localDate: string;
  memberId: string;
  memberName: string;
  voided: boolean;
  voidReason: string | null;
  voidedByName: string | null;
  [field: string]: unknown;
}

/**
 * What keeps a patient's form from being stored, each message with the form's field it is about.
 */
export interface PatientFormProblems {
  messages: string[];
  fields: PatientField[];
}

/** A field of the patient's form, as the card and the quick registration name it. */
export type PatientField =
  | 'firstName'
  | 'lastName'
  | 'phone'
  | 'email'
  | 'insurerId'
  | 'plan'
  | 'memberNumber'
  | 'whatsappConsent';

export interface InsurerReportData {
  month: string;
  /** "marzo de 2026" */
  monthLabel: string;
  professionalId: string | null;
  includeAbsent: boolean;
  /** Only the person's own visits (a professional's). */
  ownOnly: boolean;
  visits: number;
  copay: number;
  /** Visits that lack something, in every block. */
  incomplete: number;
  /** By name, "Particular" last. */
  insurers: InsurerReportBlock[];
}

export interface InsurerReportBlock {
  /** Null for "Particular". */
  insurerId: string | null;
  name: string;
  visits: number;
  copay: number;
  needs: CoverageNeeds;
  /** How many visits lack each thing, and how many lack anything. */
  gaps: {
    memberNumber: number;
    order: number;
    token: number;
    authorization: number;
    incomplete: number;
  };
  rows: InsurerReportRow[];
}

/** What an insurer asks a visit for. */
export interface CoverageNeeds {
  memberNumber: boolean;
  order: boolean;
  token: boolean;
  authorization: boolean;
  signature: boolean;
}

/** --- Reports --- One visit of the insurer report, its texts as shown. */
export interface InsurerReportRow {
  id: string;
  /** "DD/MM/AAAA" */
  date: string;
  time: string;
  patient: string;
  dni: string;
  plan: string;
  memberNumber: string;
  type: string;
  professional: string;
  status: string;
  copay: number | null;
  orderNumber: string;
  token: string;
  authorization: string;
  /** What the insurer needs that the visit lacks. */
  missing: CoverageItem[];
}

/** What a visit may lack: the member number, the order or voucher, the token, the authorization. */
export type CoverageItem = 'memberNumber' | 'order' | 'token' | 'authorization';

/** One entry of a professional's absences and extra hours. */
export interface ExceptionEntry {
  id: string;
  kind: 'EXTRA' | 'BLOQUEO' | string;
  professionalId: string | null;
  professionalName: string | null;
  from: string;
  to: string;
  fromTime: string | null;
  toTime: string | null;
  reason: string | null;
  /** Appointments not cancelled the block touches, and those appointments. */
  touched: number;
  appointments: TouchedAppointment[];
  startsAt: Timestamp;
}

export interface NoticeListResult {
  date: string;
  /** The day's name when the practice closed it. */
  closed: string | null;
  /** The rows that owe a notice (a patient's own cancellation does not), and those sent. */
  total: number;
  done: number;
  /** Rows still unanswered past the practice's point for asking a confirmation. */
  unconfirmed: number;
  /** "Pedir confirmación hasta … horas antes"; 0 when not asked for. */
  confirmationHours: number;
  rows: NoticeRow[];
}

/** One appointment of the afternoon round, with its notice already written by the core. */
export interface NoticeRow extends NoticeText {
  id: string;
  startsAt: Timestamp;
  endsAt: Timestamp;
  time: string;
  professionalId: string;
  typeId: string | null;
  patientName: string;
  professionalName: string;
  phone: string | null;
  status: string;
  cancelled: boolean;
  /** "Confirmó", "Canceló", or null when the patient has not answered. */
  reply: string | null;
  /** Unanswered past the practice's point for asking a confirmation. */
  unconfirmed: boolean;
  note: string | null;
  missing: string | null;
  done: boolean;
}

export interface PatientCardData {
  patient: DocumentData & { id: string };
  /**
   * Why WhatsApp and SMS cannot reach the stored phone (a landline, a number that does not exist).
   */
  phoneNote: string | null;
  /** Whether the person may correct the patient's data. */
  canEdit: boolean;
  /** Only the person's own appointments are listed (a professional's). */
  ownOnly: boolean;
  /** Newest first. */
  appointments: PatientAppointmentRow[];
}

/** One of the patient's appointments as the card lists it. */
export interface PatientAppointmentRow {
  id: string;
  startsAt: Timestamp | null;
  endsAt: Timestamp | null;
  localDate: string | null;
  professionalId: string | null;
  professionalName: string | null;
  typeName: string | null;
  status: string | null;
  isOverbook: boolean | null;
  reason: string | null;
  cancelReason: string | null;
  /** A moved appointment: the id of the one that took its place. */
  movedTo: string | null;
  /** The earliest appointment still to come that is not cancelled. */
  next: boolean;
}

export interface PracticeStatisticsData {
  from: string;
  to: string;
  professionalId: string | null;
  ownOnly: boolean;
  totals: Figures;
  byMonth: FiguresRow[];
  byProfessional: FiguresRow[];
  byInsurer: FiguresRow[];
  byWeekday: FiguresRow[];
  byHour: FiguresRow[];
  absences: AbsenceCell[];
}

/** --- The figures --- */
export interface Figures {
  given: number;
  attended: number;
  absent: number;
  cancelledByPatient: number;
  cancelledByPractice: number;
  pending: number;
  moved: number;
  bookedMinutes: number;
  workingMinutes: number;
  /** Booked over working minutes; null without working hours. */
  occupancy: number | null;
  /** Absent over attended plus absent; null when none settled. */
  absenceRate: number | null;
}

export interface FiguresRow extends Figures {
  key: string;
  name: string;
}

export interface AbsenceCell {
  /** 0 Sunday … 6 Saturday */
  weekday: number;
  hour: number;
  absent: number;
  settled: number;
}

export interface CoverageAnswer {
  appointmentId: string;
  needs: CoverageNeeds;
  missing: CoverageItem[];
}

export interface PatientSearch {
  mode: 'empty' | 'dni' | 'name';
  patients: (DocumentData & { id: string })[];
  newPatientDni?: string;
  /** Nothing found, or a DNI of the wrong length: the words to show by the search. */
  message?: string;
  /** How many more patients matched a name search than it lists. */
  more?: number;
}

/**
 * One entry of the waiting list, as the core lists it: the stored entry with what the core adds.
 */
export interface WaitlistEntry {
  id: string;
  patientDni: string;
  patientName: string;
  professionalId: string | null;
  professionalName: string | null;
  typeId: string | null;
  typeName: string | null;
  durationMin: number | null;
  fromDate: string | null;
  toDate: string | null;
  /** 1 Monday … 7 Sunday; empty: any day. */
  weekdays: number[];
  fromTime: string | null;
  toTime: string | null;
  note: string | null;
  createdAt: Timestamp | null;
  /** The member who put the patient on the list. */
  createdBy?: string;
  /** What suits the patient, in words. */
  when: string;
  /** Its last date has passed. */
  expired: boolean;
  /** The last time offered by WhatsApp. */
  lastOffer: { at: Timestamp; startsAt: Timestamp; time: string; byUid: string } | null;
  [field: string]: unknown;
}

/** An entry a freed time fits, with the offer written for it. */
export interface WaitlistMatch extends WaitlistEntry {
  offer: { text: string; whatsapp: boolean; note: string | null };
  [field: string]: unknown;
}
