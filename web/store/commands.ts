// Every command the host answers: who may call it, its arguments with their kinds, and its result
// as it arrives (timestamps already turned into Timestamp objects). The table below is data, so a
// test compares it row by row with `quelvo --list-commands` (names, access, argument names,
// kinds and which are optional); the argument types of `hostCall` are derived from it, so they
// cannot drift from what the host checks. To add a command: add its row here, with `row(access,
// { name: kind, … }).returns<Result>()`, in the group of its subsystem.
import type { QuerySpec } from './refs';
import type { Timestamp } from './timestamp';
import type { DocumentData } from './values';

// --- Argument kinds, as the host names them ---

export type ArgKind = 'text' | 'number' | 'integer' | 'boolean' | 'object' | 'list';

// One argument: its kind, whether the host requires it, and (for the type checker only) the type
// of its value on the page.
export interface Arg<T, Required extends boolean = boolean> {
  readonly kind: ArgKind;
  readonly required: Required;
  readonly value?: T;
}

const required = <T>(kind: ArgKind): Arg<T, true> => ({ kind, required: true });

const text = required<string>('text');
const number = required<number>('number');
const integer = required<number>('integer');
const boolean = required<boolean>('boolean');
const object = <T>(): Arg<T, true> => required<T>('object');
const list = <T>(): Arg<T[], true> => required<T[]>('list');
// Left out or null: the host reads it as not given.
const optional = <T>(arg: Arg<T, true>): Arg<T, false> => ({
  kind: arg.kind,
  required: false,
});

export type CommandAccess = 'anyone' | 'member' | 'admin';

type ArgList = Record<string, Arg<unknown>>;

export interface CommandRow<A extends ArgList, R> {
  readonly access: CommandAccess;
  readonly args: A;
  readonly result?: R;
}

function row<A extends ArgList>(access: CommandAccess, args: A) {
  return { returns: <R>(): CommandRow<A, R> => ({ access, args }) };
}

// --- Records that travel with the commands ---

export type NoArgs = Record<string, never>;

// A member who is locked (secondsLeft above 0) or has wrong PINs counted since the last lock.
export interface MemberLock {
  uid: string;
  secondsLeft: number;
  wrongPins: number;
  locks: number;
}

// One line of the activity record: who (memberId empty for the program itself), when, what, on
// which record and about which patient, and what the action needs besides (values before a
// change, a copy's file, a lock's length).
export interface ActivityEntry {
  n: number;
  at: Timestamp;
  memberId: string;
  memberName: string;
  action: string;
  record: string;
  // The DNI of the patient the entry is about, or empty.
  patient: string;
  details: DocumentData;
}

// The chain checked from the newest entry to the first: `brokenAt`, when not ok, is the oldest
// entry that is not as it was written.
export interface ActivityCheck {
  ok: boolean;
  entries: number;
  brokenAt?: number;
}

export interface DocSnapshotWire {
  id: string;
  path: string;
  exists: boolean;
  data: DocumentData | null;
}

export interface QueryResultWire {
  docs: DocSnapshotWire[];
}

export type WatchTarget = { path: string } | { spec: QuerySpec };

export interface FileFilter {
  name: string;
  extensions: string[];
}

export interface UpdateOffer {
  version: string;
  notes?: string;
}

export interface BackupEntry {
  name: string;
  size: number;
  modified: number;
}

/** The practice's server when its data are there; null on this computer's own file. */
export interface DbServer {
  host: string;
  port: number;
  database: string;
  connected: boolean;
}

export interface DbInfo {
  path: string;
  dir: string;
  size: number;
  backupsDir: string;
  backups: BackupEntry[];
  server: DbServer | null;
}

export type Role = 'ADMIN' | 'SECRETARIA' | 'MEDICO';

export interface CurrentUser {
  uid: string;
  email: string;
  displayName: string;
  claims: { orgId: string; role: Role; professionalId?: string };
}

export interface BootResult {
  practiceExists: boolean;
  hasOwner: boolean;
  user: CurrentUser | null;
  practiceName: string | null;
  /** The demonstration practice (quelvo --demo) is open. */
  demo: boolean;
}

export interface SignInCandidate {
  id: string;
  fullName: string;
  role: string;
  dueno: boolean;
  /** The person's PIN, in the demonstration only. */
  demoPin?: string;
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

// A notice already sent, as the core writes it, with the line that shows it and whether the
// person asking may take it back ("Quitar marca": its author or Administración).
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

// One appointment of the afternoon round, with its notice already written by the core.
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

/** A time of a series the core refused, and why ("Es feriado: …", "El horario ya está ocupado"). */
export interface SeriesConflict {
  startsAt: string;
  reason: string;
}
export interface SeriesConflicts {
  conflicts: SeriesConflict[];
}
export interface SeriesBooked {
  seriesId: string;
  appointmentIds: string[];
  skipped: SeriesConflict[];
}

/** One entry of the waiting list, as the core lists it. */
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
  /** What suits the patient, in words. */
  when: string;
  /** Its last date has passed. */
  expired: boolean;
  /** The last time offered by WhatsApp. */
  lastOffer: { at: Timestamp; startsAt: Timestamp; time: string; byUid: string } | null;
}

/** An entry a freed time fits, with the offer written for it. */
export interface WaitlistMatch extends WaitlistEntry {
  offer: { text: string; whatsapp: boolean; note: string | null };
}

/** An appointment a block or a closed day touches. */
export interface TouchedAppointment {
  id: string;
  startsAt: Timestamp;
  endsAt: Timestamp;
  localDate: string;
  time: string;
  /** "lun 2/3" */
  day: string;
  patientName: string;
  patientDni: string;
  patientPhone: string | null;
  professionalId: string;
  professionalName: string;
  typeId: string | null;
  status: string;
}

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

export interface PatientSearch {
  mode: 'empty' | 'dni' | 'name';
  patients: (DocumentData & { id: string })[];
  newPatientDni?: string;
  /** Nothing found, or a DNI of the wrong length: the words to show by the search. */
  message?: string;
  /** How many more patients matched a name search than it lists. */
  more?: number;
}

/** What keeps a patient's form from being stored, each message with the form's field it is about. */
export interface PatientFormProblems {
  messages: string[];
  fields: (keyof PatientFields)[];
}

// One weekly working-hours line of a professional. `maxOverbooks` is null while its field is
// empty; `validTo` is left out for a rule without end.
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

// A professional as its editor holds it: the stored document (without its id) with the edits.
// Fields the editor does not show travel back as they came.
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

// What an administration save answers: what to fix (nothing was written), or the result of its
// one write; for an edited record, the id written.
export type SaveReply<R> = { messages: string[] } | R;
export type SaveAnswer = SaveReply<{ id: string }>;

/** One day of the holiday calendar: `national` ones come from the law, the others the practice
 * added; `open` marks a national holiday the practice works; `booked` counts the appointments
 * given that day and not cancelled. */
export interface CalendarDay {
  date: string;
  name: string;
  national: boolean;
  open: boolean;
  booked: number;
}
export interface HolidayCalendar {
  year: number;
  years: number[];
  days: CalendarDay[];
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

// The insurers form as typed: the plans as one text, separated by commas; the flags say what
// the insurer pays a visit only with.
export interface InsurerForm {
  name: string;
  plans: string;
  requiresAuthorization: boolean;
  requiresOrder?: boolean;
  requiresToken?: boolean;
  requiresSignature?: boolean;
  active: boolean;
}

// The practice settings form as typed, with the practice's `settings` map as the screen read it
// when it filled the form: the notice settings the screen has no controls for travel back in it.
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

/** The patient's fields as the card edits them; blank texts count as none. */
export interface PatientFields {
  firstName: string;
  lastName: string;
  phone: string;
  email: string;
  insurerId: string;
  plan: string;
  memberNumber: string;
  whatsappConsent: boolean;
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

export interface PatientCardData {
  patient: DocumentData & { id: string };
  /** Why WhatsApp and SMS cannot reach the stored phone (a landline, a number that does not exist). */
  phoneNote: string | null;
  /** Whether the person may correct the patient's data. */
  canEdit: boolean;
  /** Only the person's own appointments are listed (a professional's). */
  ownOnly: boolean;
  /** Newest first. */
  appointments: PatientAppointmentRow[];
}

// --- The table ---

const serverArgs = { host: text, port: integer, database: text, user: text, password: text };
const seriesArgs = {
  professionalId: text,
  patientDni: text,
  typeId: optional(text),
  firstStartsAt: text,
  weekdays: list<number>(),
  count: integer,
  everyWeeks: optional(integer),
  skipConflicts: optional(boolean),
  durationMin: optional(number),
  reason: optional(text),
};

export const commandTable = {
  // The store's reads. `store.watch` delivers through the "watch" and "watchError" pushes.
  'store.get': row('anyone', { path: text }).returns<DocSnapshotWire>(),
  'store.query': row('anyone', { spec: object<QuerySpec>() }).returns<QueryResultWire>(),
  'store.watch': row('anyone', { id: integer, target: object<WatchTarget>() }).returns<null>(),
  'store.unwatch': row('anyone', { id: integer }).returns<null>(),

  // The database file and its copies.
  db_info: row('anyone', {}).returns<DbInfo>(),
  // A file reaches them only as the token a dialog answered (`dest`, `src`), never as a path;
  // a copy of the backup folder is restored by its listed name (`copy`).
  db_backup: row('admin', { dest: text }).returns<null>(),
  db_restore: row('admin', { src: optional(text), copy: optional(text) }).returns<null>(),
  // The practice's server: trying it (is it still empty?), keeping it for the next start, and
  // moving this computer's data into it.
  db_server_test: row('admin', serverArgs).returns<{ empty: boolean }>(),
  db_server_connect: row('admin', serverArgs).returns<null>(),
  db_server_move: row('admin', serverArgs).returns<{ summary: string }>(),

  // The desktop around the page. A dialog answers the one-time token of the chosen file (null
  // when cancelled), for the use its filter's first extension names: "db" a copy, "csv" a report.
  dialog_save: row('member', { suggestedName: text, filter: object<FileFilter>() }).returns<
    string | null
  >(),
  dialog_open: row('member', { filter: object<FileFilter>() }).returns<string | null>(),
  // Only what the program builds opens: a fixed link (`url`: the support contact, the downloads
  // page, the practice's map), a notice of an appointment by channel, or the map of an address
  // being typed.
  open_external: row('anyone', {
    url: optional(text),
    appointmentId: optional(text),
    channel: optional(text),
    map: optional(object<{ address: string; mapsUrl: string }>()),
  }).returns<null>(),
  reveal_in_folder: row('member', { path: text }).returns<null>(),
  app_version: row('anyone', {}).returns<string>(),
  // The waiting room's screen in a second window of this program.
  open_call_screen: row('member', {}).returns<null>(),
  relaunch: row('anyone', {}).returns<null>(),
  // The maker's newer version, or null; installing a version a check offered pushes
  // "updateProgress" while downloading.
  update_check: row('anyone', {}).returns<UpdateOffer | null>(),
  update_install: row('anyone', { version: text }).returns<null>(),

  // Boot, sign-in, the PIN and first-run setup.
  boot: row('anyone', { uid: optional(text) }).returns<BootResult>(),
  // The waiting room's screen: the store already open (it opens it when it is the only window).
  callScreenBoot: row('anyone', {}).returns<{ practiceName: string | null }>(),
  signInCandidates: row('anyone', {}).returns<SignInCandidate[]>(),
  signInWithPin: row('anyone', { uid: text, pin: text }).returns<boolean>(),
  lockoutSecondsLeft: row('anyone', { uid: text }).returns<number>(),
  changeMyPin: row('member', { currentPin: text, newPin: text }).returns<null>(),
  endSession: row('anyone', {}).returns<null>(),
  createPractice: row('anyone', {
    practice: optional(object<PracticeForm>()),
    solo: boolean,
    catalog: boolean,
    professional: optional(object<ProfessionalForm>()),
  }).returns<string | null>(),
  createOwner: row('anyone', {
    fullName: text,
    pin: text,
    professionalId: optional(text),
  }).returns<string>(),

  // People who may sign in.
  inviteMember: row('admin', {
    fullName: text,
    pin: text,
    role: text,
    professionalId: optional(text),
  }).returns<{ uid: string }>(),
  updateMember: row('admin', {
    uid: text,
    role: optional(text),
    fullName: optional(text),
    active: optional(boolean),
    professionalId: optional(text),
    pin: optional(text),
  }).returns<null>(),

  // Sign-in locks: who is locked or has wrong PINs counted, by the data keeper's clock, and
  // lifting a lock.
  memberLocks: row('admin', {}).returns<MemberLock[]>(),
  unlockMember: row('admin', { uid: text }).returns<null>(),

  // The activity record: its entries newest first (at most 500; `more` when older ones match),
  // and the check of its whole chain.
  activityLog: row('admin', {
    from: optional(text),
    to: optional(text),
    memberId: optional(text),
    patientDni: optional(text),
    action: optional(text),
  }).returns<{ entries: ActivityEntry[]; more: boolean }>(),
  verifyActivityLog: row('admin', {}).returns<ActivityCheck>(),

  // Administration's editors: the core tidies, checks and writes the whole record.
  saveProfessional: row('admin', {
    id: optional(text),
    professional: object<ProfessionalRecord>(),
  }).returns<SaveAnswer>(),

  // The appointment book. Times travel as ISO 8601 texts with the zone's offset.
  getAvailability: row('member', {
    professionalId: text,
    date: text,
    typeId: optional(text),
    durationMin: optional(number),
  }).returns<{ slots: string[]; closedReason?: string }>(),
  bookAppointment: row('member', {
    professionalId: text,
    patientDni: text,
    startsAt: text,
    typeId: optional(text),
    durationMin: optional(number),
    isOverbook: optional(boolean),
    reason: optional(text),
    source: optional(text),
  }).returns<{ appointmentId: string; publicToken: string }>(),
  cancelAppointment: row('member', {
    appointmentId: text,
    reason: optional(text),
    byPatient: optional(boolean),
  }).returns<null>(),
  changeAppointmentStatus: row('member', { appointmentId: text, status: text }).returns<null>(),
  searchPatients: row('member', { text: optional(text) }).returns<PatientSearch>(),
  // The quick registration form, as typed; blank texts count as none.
  registerPatient: row('member', {
    dni: text,
    firstName: text,
    lastName: text,
    phone: optional(text),
    email: optional(text),
    insurerId: optional(text),
    plan: optional(text),
    memberNumber: optional(text),
    whatsappConsent: optional(boolean),
  }).returns<DocumentData & { id: string }>(),
  // The patient's card: the patient, whether the person may correct it, and its appointments
  // (a professional outside a practice that works alone gets only its own).
  patientAppointments: row('member', { dni: text }).returns<PatientCardData>(),
  // The quick registration's form checked before it is sent: empty lists when it can be stored.
  checkPatientForm: row('member', {
    firstName: optional(text),
    lastName: optional(text),
    phone: optional(text),
    email: optional(text),
    insurerId: optional(text),
    plan: optional(text),
    memberNumber: optional(text),
    whatsappConsent: optional(boolean),
  }).returns<PatientFormProblems>(),
  updatePatient: row('member', { dni: text, patient: object<Partial<PatientFields>>() }).returns<
    PatientFormProblems | (DocumentData & { id: string })
  >(),
  appointmentNotice: row('member', { appointmentId: text }).returns<NoticeText>(),
  sampleNotice: row('member', {
    name: optional(text),
    address: optional(text),
    mapsUrl: optional(text),
    phone: optional(text),
  }).returns<{ subject: string; text: string; mapLink: string | null }>(),
  // The afternoon round: a day's notices (the next working day when no date is sent), and the
  // mark of one sent, which answers the appointment's marks.
  noticeList: row('member', { date: optional(text), appointmentIds: optional(list<string>()) }).returns<NoticeListResult>(),
  markNoticeSent: row('member', { appointmentId: text, kind: text, channel: text }).returns<NoticeMark[]>(),
  // "Quitar marca": the mark taken back (kept on record); answers the marks still standing.
  removeNoticeMark: row('member', { appointmentId: text, markId: text }).returns<NoticeMark[]>(),
  // The agenda's band: the name of the day when the practice does not open, else null.
  closedDay: row('member', { date: text }).returns<{ date: string; name: string | null }>(),
  // The first date after `date`, within 60 days, with a free start; date null (and a message)
  // when there is none.
  nextAvailableDay: row('member', {
    professionalId: text,
    date: text,
    typeId: optional(text),
    durationMin: optional(number),
  }).returns<{ date: string | null; slots?: string[]; message?: string }>(),
  // Books the new time and cancels the old appointment in one commit.
  moveAppointment: row('member', {
    appointmentId: text,
    startsAt: text,
    professionalId: optional(text),
    typeId: optional(text),
    byPatient: optional(boolean),
  }).returns<{ appointmentId: string; publicToken: string }>(),

  // The administration screens' saves; `id` names the stored record being edited.
  saveInsurer: row('admin', { id: optional(text), insurer: object<InsurerForm>() }).returns<SaveAnswer>(),
  // The whole record as edited: fields the form does not show travel along.
  saveAppointmentType: row('admin', { id: optional(text), type: object<DocumentData>() }).returns<SaveAnswer>(),
  savePracticeSettings: row('admin', { form: object<PracticeSettingsForm>() }).returns<
    SaveReply<{ saved: true }>
  >(),

  // The holiday calendar of this year and the next two, and the practice's changes to it.
  listHolidayCalendar: row('admin', { year: integer }).returns<HolidayCalendar>(),
  addClosedDay: row('admin', { date: optional(text), to: optional(text), name: optional(text) }).returns<
    SaveReply<CalendarChange>
  >(),
  removeClosedDay: row('admin', { date: text }).returns<SaveReply<CalendarChange>>(),
  setHolidayOpen: row('admin', { date: text, open: boolean }).returns<SaveReply<CalendarChange>>(),
  // The waiting list: entries oldest first; the entries a freed time fits, with the offer written;
  // "Ofrecer por WhatsApp", which the core opens from the patient's stored phone.
  waitlistAdd: row('member', {
    patientDni: text,
    professionalId: optional(text),
    typeId: optional(text),
    fromDate: optional(text),
    toDate: optional(text),
    weekdays: optional(list<number>()),
    fromTime: optional(text),
    toTime: optional(text),
    note: optional(text),
  }).returns<{ id: string }>(),
  waitlistRemove: row('member', { id: text }).returns<null>(),
  waitlistList: row('member', { professionalId: optional(text) }).returns<WaitlistEntry[]>(),
  waitlistMatches: row('member', {
    professionalId: text,
    startsAt: text,
    durationMin: optional(number),
  }).returns<WaitlistMatch[]>(),
  waitlistOffer: row('member', { id: text, professionalId: text, startsAt: text }).returns<null>(),
  // "Dar el turno": the freed time booked for the entry's patient, who leaves the list.
  waitlistBook: row('member', {
    id: text,
    professionalId: text,
    startsAt: text,
    typeId: optional(text),
    durationMin: optional(number),
    isOverbook: optional(boolean),
  }).returns<{ appointmentId: string; publicToken: string }>(),
  // Series of sessions: every occurrence checked as a single booking, all in one commit (or the
  // conflicts, nothing written); checked before; cancelled or moved from one appointment on.
  bookSeries: row('member', seriesArgs).returns<SeriesBooked | SeriesConflicts>(),
  checkSeries: row('member', seriesArgs).returns<{ occurrences: { startsAt: string; reason: string | null }[] }>(),
  cancelSeriesFrom: row('member', {
    appointmentId: text,
    reason: optional(text),
    byPatient: optional(boolean),
  }).returns<{ cancelled: number }>(),
  moveSeriesFrom: row('member', {
    appointmentId: text,
    startsAt: text,
    byPatient: optional(boolean),
  }).returns<{ appointmentIds: string[] } | SeriesConflicts>(),
  // A professional's (or everyone's) absences, blocks and extra hours over dates; a block answers
  // the appointments it touches.
  saveException: row('member', {
    id: optional(text),
    professionalId: optional(text),
    from: text,
    to: optional(text),
    fromTime: optional(text),
    toTime: optional(text),
    kind: text,
    reason: optional(text),
  }).returns<{ id: string; appointments: TouchedAppointment[] }>(),
  removeException: row('member', { id: text }).returns<null>(),
  listExceptions: row('member', { from: text, to: text, professionalId: optional(text) }).returns<
    ExceptionEntry[]
  >(),
  // Reports.
  // What to bill each insurer for a month ("yyyy-MM"): the attended visits (and the absent ones
  // when asked), a block per insurer; a professional outside a practice that works alone gets
  // only its own. The export writes them as a spreadsheet file at `dest`.
  insurerReport: row('member', {
    month: text,
    professionalId: optional(text),
    includeAbsent: optional(boolean),
  }).returns<InsurerReportData>(),
  exportInsurerReport: row('member', {
    month: text,
    professionalId: optional(text),
    includeAbsent: optional(boolean),
    dest: text,
    // "csv" when left out, or "xlsx".
    format: optional(text),
  }).returns<{ path: string; visits: number }>(),
  // The order, voucher, token and authorization of a visit; a field left out stays, an empty
  // one clears.
  recordCoverage: row('member', {
    appointmentId: text,
    orderNumber: optional(text),
    token: optional(text),
    authorization: optional(text),
    memberNumber: optional(text),
    plan: optional(text),
  }).returns<CoverageAnswer>(),
  // The practice's figures over a range of days (both included).
  practiceStatistics: row('member', {
    from: text,
    to: text,
    professionalId: optional(text),
  }).returns<PracticeStatisticsData>(),
  exportPracticeStatistics: row('member', {
    from: text,
    to: text,
    professionalId: optional(text),
    dest: text,
  }).returns<{ path: string; given: number }>(),

  // The cash desk: amounts are typed texts ("3.000,50") and answered in whole cents.
  recordPayment: row('member', {
    appointmentId: optional(text),
    amount: text,
    method: text,
    note: optional(text),
    patientDni: optional(text),
    professionalId: optional(text),
  }).returns<PaymentRecord>(),
  voidPayment: row('member', { paymentId: text, reason: optional(text) }).returns<PaymentRecord>(),
  cashReport: row('member', { date: text, memberId: optional(text) }).returns<CashReportData>(),
  closeCash: row('member', { date: text, counted: text }).returns<CashClose>(),
} as const;

// --- Types derived from the table ---

type Table = typeof commandTable;
export type CommandName = keyof Table;

type ValueOf<X> = X extends Arg<infer T> ? T : never;
type RequiredKeys<A> = { [K in keyof A]: A[K] extends Arg<unknown, true> ? K : never }[keyof A];
type OptionalKeys<A> = Exclude<keyof A, RequiredKeys<A>>;
type Flatten<T> = { [K in keyof T]: T[K] };
export type ArgsFrom<A> = Flatten<
  { [K in RequiredKeys<A>]: ValueOf<A[K]> } & { [K in OptionalKeys<A>]?: ValueOf<A[K]> | null }
>;

export type ArgsOf<N extends CommandName> = ArgsFrom<Table[N]['args']>;
export type ResultOf<N extends CommandName> =
  Table[N] extends CommandRow<ArgList, infer R> ? R : never;

// The arguments parameter: optional for commands that require none.
export type ArgsParam<N extends CommandName> = NoArgs extends ArgsOf<N>
  ? [args?: ArgsOf<N>]
  : [args: ArgsOf<N>];

// The registration form as the dialog sends it.
export type PatientForm = ArgsOf<'registerPatient'>;

export const commandNames: readonly CommandName[] = (
  Object.keys(commandTable) as CommandName[]
).sort();

// "bookAppointment member professionalId:text … typeId:text?": a row as the host lists it.
export function describeRow(name: CommandName): string {
  const { access, args } = commandTable[name] as CommandRow<ArgList, unknown>;
  const described = Object.entries(args).map(
    ([arg, spec]) => `${arg}:${spec.kind}${spec.required ? '' : '?'}`,
  );
  return [name, access, ...described].join(' ');
}

// --- Reports ---

/** One visit of the insurer report, its texts as shown. */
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

/** What an insurer asks a visit for. */
export interface CoverageNeeds {
  memberNumber: boolean;
  order: boolean;
  token: boolean;
  authorization: boolean;
  signature: boolean;
}

export interface CoverageAnswer {
  appointmentId: string;
  needs: CoverageNeeds;
  missing: CoverageItem[];
}

export interface InsurerReportBlock {
  /** Null for "Particular". */
  insurerId: string | null;
  name: string;
  visits: number;
  copay: number;
  needs: CoverageNeeds;
  /** How many visits lack each thing, and how many lack anything. */
  gaps: Record<CoverageItem | 'incomplete', number>;
  rows: InsurerReportRow[];
}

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

// --- The figures ---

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

// --- The cash desk ---

export type PaymentMethod = 'EFECTIVO' | 'TRANSFERENCIA' | 'DEBITO' | 'CREDITO' | 'MERCADO_PAGO';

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

/** A payment as the day's cash lists it. */
export interface CashPaymentRow extends PaymentRecord {
  time: string;
  methodLabel: string;
  voidTime: string | null;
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

export interface CashTally {
  name: string;
  count: number;
  cents: number;
}

export interface CashReportData {
  date: string;
  /** "Viernes 27 de febrero de 2026" */
  dateLabel: string;
  memberId: string | null;
  everyone: boolean;
  totalCents: number;
  count: number;
  byMethod: (CashTally & { method: PaymentMethod; label: string })[];
  byProfessional: (CashTally & { professionalId: string | null })[];
  people: (CashTally & { memberId: string; cashCents: number; close: CashClose | null })[];
  voids: { count: number; cents: number };
  payments: CashPaymentRow[];
  closes: CashClose[];
  /** The caller's own cash of the day and their newest close. */
  own: { memberId: string; cashCents: number; close: CashClose | null };
}
