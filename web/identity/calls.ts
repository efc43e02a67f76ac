// The core commands behind boot, sign-in, the PIN and first-run setup, with their argument and
// result shapes. Every decision (who may sign in, what is stored) is the core's; these only carry.

import { hostCall } from '../store';
import type { Role } from './roles';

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
}

export interface SignInCandidate {
  id: string;
  fullName: string;
  role: string;
  dueno: boolean;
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

export interface IdentityCommands {
  boot: { args: { uid?: string }; result: BootResult };
  signInCandidates: { args: Record<string, never>; result: SignInCandidate[] };
  signInWithPin: { args: { uid: string; pin: string }; result: boolean };
  changeMyPin: { args: { currentPin: string; newPin: string }; result: null };
  endSession: { args: Record<string, never>; result: null };
  createPractice: {
    args: { practice: PracticeForm; solo: boolean; catalog: boolean; professional: ProfessionalForm };
    result: string | null;
  };
  createOwner: { args: { fullName: string; pin: string; professionalId?: string }; result: string };
}

type Name = keyof IdentityCommands;

// hostCall is typed by the bridge's command table; these rows go through it by name so failures
// arrive as StoreError with the core's code and message, and timestamps are revived.
const untypedCall = hostCall as unknown as (name: string, args: unknown) => Promise<unknown>;

export function identityCall<N extends Name>(
  name: N,
  args: IdentityCommands[N]['args'],
): Promise<IdentityCommands[N]['result']> {
  return untypedCall(name, args) as Promise<IdentityCommands[N]['result']>;
}
