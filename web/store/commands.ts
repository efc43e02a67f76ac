// Every command the host answers, with its arguments and result as they travel (timestamps
// already turned into Timestamp objects). This list must name exactly the rows of the host's
// command table: a test compares it with `quelvo --list-commands`.
import type { IdentityCommands } from '../identity/calls';
import type { QuerySpec } from './refs';
import type { DocumentData, StoreValue } from './values';

export type NoArgs = Record<string, never>;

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

export interface BackupEntry {
  name: string;
  size: number;
  modified: number;
}

export interface DbInfo {
  path: string;
  dir: string;
  size: number;
  backupsDir: string;
  backups: BackupEntry[];
}

// The store's reads.
interface StoreCommands {
  // `store.watch` delivers through the "watch" and "watchError" pushes.
  'store.get': { args: { path: string }; result: DocSnapshotWire };
  'store.query': { args: { spec: QuerySpec }; result: QueryResultWire };
  'store.watch': { args: { id: number; target: WatchTarget }; result: null };
  'store.unwatch': { args: { id: number }; result: null };
}

// The database file and its copies.
interface DbCommands {
  db_info: { args: NoArgs; result: DbInfo };
  db_backup: { args: { dest: string }; result: null };
  db_restore: { args: { src: string }; result: null };
}

// The desktop around the page.
interface PlatformCommands {
  dialog_save: { args: { suggestedName: string; filter: FileFilter }; result: string | null };
  dialog_open: { args: { filter: FileFilter }; result: string | null };
  open_external: { args: { url: string }; result: null };
  reveal_in_folder: { args: { path: string }; result: null };
  app_version: { args: NoArgs; result: string };
  relaunch: { args: NoArgs; result: null };
}

// People who may sign in, beyond the rows of identity/calls.ts.
interface MemberCommands {
  lockoutSecondsLeft: { args: { uid: string }; result: number };
  inviteMember: { args: Payload; result: { uid: string } };
  updateMember: { args: Payload; result: null };
}

export type Payload = { [key: string]: StoreValue | undefined };

export interface PatientForm {
  dni: string;
  firstName: string;
  lastName: string;
  phone: string;
  email: string;
  insurerId: string | null;
  plan: string;
  memberNumber: string;
  whatsappConsent: boolean;
}

export interface NoticeText {
  kind: string;
  subject: string;
  text: string;
  links: { mail?: string; whatsapp?: string; sms?: string };
}

// The appointment book. Times travel as ISO 8601 texts with the zone's offset.
interface AppointmentCommands {
  getAvailability: {
    args: { professionalId: string; date: string; typeId?: string; durationMin?: number };
    result: { slots: string[]; closedReason?: string };
  };
  bookAppointment: {
    args: {
      professionalId: string;
      patientDni: string;
      startsAt: string;
      typeId?: string;
      durationMin?: number;
      isOverbook?: boolean;
      reason?: string;
      source?: string;
    };
    result: { appointmentId: string; publicToken: string };
  };
  cancelAppointment: {
    args: { appointmentId: string; reason?: string; byPatient?: boolean };
    result: null;
  };
  changeAppointmentStatus: { args: { appointmentId: string; status: string }; result: null };
  searchPatients: {
    args: { text?: string | null };
    result: {
      mode: 'empty' | 'dni' | 'name';
      patients: (DocumentData & { id: string })[];
      newPatientDni?: string;
      message?: string;
    };
  };
  registerPatient: { args: PatientForm; result: DocumentData & { id: string } };
  appointmentNotice: { args: { appointmentId: string }; result: NoticeText };
  sampleNotice: {
    args: { name: string; address: string; mapsUrl: string; phone: string };
    result: { subject: string; text: string; mapLink: string | null };
  };
}

export interface Commands
  extends StoreCommands,
    DbCommands,
    PlatformCommands,
    IdentityCommands,
    MemberCommands,
    AppointmentCommands {}

export type CommandName = keyof Commands;
export type ArgsOf<N extends CommandName> = Commands[N]['args'];
export type ResultOf<N extends CommandName> = Commands[N]['result'];

// The arguments parameter: optional for commands that take none.
export type ArgsParam<N extends CommandName> = NoArgs extends ArgsOf<N>
  ? [args?: ArgsOf<N>]
  : [args: ArgsOf<N>];

// One entry per command; the type forces it to match `Commands` key for key.
const listed: { [N in CommandName]: true } = {
  'store.get': true,
  'store.query': true,
  'store.watch': true,
  'store.unwatch': true,
  db_info: true,
  db_backup: true,
  db_restore: true,
  dialog_save: true,
  dialog_open: true,
  open_external: true,
  reveal_in_folder: true,
  app_version: true,
  relaunch: true,
  boot: true,
  signInCandidates: true,
  signInWithPin: true,
  lockoutSecondsLeft: true,
  changeMyPin: true,
  endSession: true,
  createPractice: true,
  createOwner: true,
  inviteMember: true,
  updateMember: true,
  getAvailability: true,
  bookAppointment: true,
  cancelAppointment: true,
  changeAppointmentStatus: true,
  searchPatients: true,
  registerPatient: true,
  appointmentNotice: true,
  sampleNotice: true,
};

export const commandNames: readonly CommandName[] = Object.keys(listed).sort() as CommandName[];
