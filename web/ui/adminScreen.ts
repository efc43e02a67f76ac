// What the frame hands every administration screen: the practice, and who is signed in
// ("Usuarios" needs it). Kept here so the screens never import the frame that loads them.

import type { ComponentChildren } from 'preact';

import type { TouchedAppointment } from '../store';

export interface AdminScreenProps {
  orgId: string;
  uid: string;
  /** Draws the appointments a closed day touches, with their notices and moves (the agenda's
   * own list, which the frame hands down). */
  touched?: (appointments: readonly TouchedAppointment[]) => ComponentChildren;
}
