// The core commands behind boot, sign-in, the PIN and first-run setup, as the identity screens
// call them. Every decision (who may sign in, what is stored) is the core's; these only carry.
// Their arguments and results are declared in the bridge's command table (web/store/commands).
import { hostCall, type ArgsParam, type ResultOf } from '../store';

export type {
  BootResult,
  CurrentUser,
  PracticeForm,
  ProfessionalForm,
  SignInCandidate,
} from '../store';

type IdentityCommand =
  | 'boot'
  | 'signInCandidates'
  | 'signInWithPin'
  | 'changeMyPin'
  | 'endSession'
  | 'createPractice'
  | 'createOwner';

// Failures arrive as StoreError with the core's code and message; timestamps are revived.
export function identityCall<N extends IdentityCommand>(
  name: N,
  ...args: ArgsParam<N>
): Promise<ResultOf<N>> {
  return hostCall(name, ...args);
}
