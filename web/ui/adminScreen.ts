// What the frame hands every administration screen: the practice, and who is signed in
// ("Usuarios" needs it). Kept here so the screens never import the frame that loads them.

import type { ComponentChildren } from 'preact';

import type { TouchedAppointment } from '../store';
import type { Session } from './session';

export interface AdminScreenProps {
  orgId: string;
  uid: string;
  /** Who is signed in, for the screens the front desk shares ("Lista de espera", "Ausencias"). */
  session?: Session;
  /** "Mover" of an appointment a block or a closed day touches: the agenda with its move open. */
  onMoveAppointment?: (appointmentId: string, date: string) => void;
  /** Draws the appointments a closed day touches, with their notices and moves (the agenda's
   * own list, which the frame hands down). */
  touched?: (appointments: readonly TouchedAppointment[]) => ComponentChildren;
}
