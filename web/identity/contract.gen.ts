// Written by web/make_contract.mjs from `quelvo --list-commands --json`: do not edit. Change the
// core's command table (src/core/app/*_commands.cc) and run `node web/make_contract.mjs`.
// The commands identity/ serves and the records only they carry.
import type { CurrentUser, DocumentData, Timestamp } from '../store';

declare module '../store/commands' {
  interface Commands {
    activityLog: {
      access: 'admin';
      args: {
        from?: string | null;
        to?: string | null;
        memberId?: string | null;
        patientDni?: string | null;
        action?: string | null;
      };
      result: { entries: ActivityEntry[]; more: boolean };
    };
    boot: {
      access: 'anyone';
      args: { uid?: string | null };
      result: BootResult;
    };
    callScreenBoot: {
      access: 'anyone';
      args: NoArgs;
      result: { practiceName: string | null };
    };
    changeMyPin: {
      access: 'member';
      args: { newPin: string; currentPin: string };
      result: null;
    };
    createOwner: {
      access: 'anyone';
      args: { fullName: string; pin: string; professionalId?: string | null };
      result: string;
    };
    endSession: {
      access: 'anyone';
      args: NoArgs;
      result: null;
    };
    inviteMember: {
      access: 'admin';
      args: { fullName: string; pin: string; role: string; professionalId?: string | null };
      result: { uid: string };
    };
    lockoutSecondsLeft: {
      access: 'anyone';
      args: { uid: string };
      result: number;
    };
    memberLocks: {
      access: 'admin';
      args: NoArgs;
      result: MemberLock[];
    };
    signInCandidates: {
      access: 'anyone';
      args: NoArgs;
      result: SignInCandidate[];
    };
    signInWithPin: {
      access: 'anyone';
      args: { uid: string; pin: string };
      result: boolean;
    };
    unlockMember: {
      access: 'admin';
      args: { uid: string };
      result: null;
    };
    updateMember: {
      access: 'admin';
      args: {
        uid: string;
        role?: string | null;
        fullName?: string | null;
        active?: boolean | null;
        professionalId?: string | null;
        pin?: string | null;
      };
      result: null;
    };
    verifyActivityLog: {
      access: 'admin';
      args: NoArgs;
      result: ActivityCheck;
    };
  }
}

/**
 * One line of the activity record: who (memberId empty for the program itself), when, what, on
 * which record and about which patient, and what the action needs besides (values before a change,
 * a copy's file, a lock's length).
 */
export interface ActivityEntry {
  n: number;
  at: Timestamp;
  memberId: string;
  memberName: string;
  action: string;
  record: string;
  /** The DNI of the patient the entry is about, or empty. */
  patient: string;
  details: DocumentData;
}

export interface BootResult {
  practiceExists: boolean;
  hasOwner: boolean;
  user: CurrentUser | null;
  practiceName: string | null;
  /** The demonstration practice (quelvo --demo) is open. */
  demo: boolean;
}

/** A member who is locked (secondsLeft above 0) or has wrong PINs counted since the last lock. */
export interface MemberLock {
  uid: string;
  secondsLeft: number;
  wrongPins: number;
  locks: number;
}

export interface SignInCandidate {
  id: string;
  fullName: string;
  role: string;
  dueno: boolean;
  /** The person's PIN, in the demonstration only. */
  demoPin?: string;
}

/**
 * The chain checked from the newest entry to the first: `brokenAt`, when not ok, is the oldest
 * entry that is not as it was written.
 */
export interface ActivityCheck {
  ok: boolean;
  entries: number;
  brokenAt?: number;
}
