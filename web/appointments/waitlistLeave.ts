// After a booking, a patient who was waiting for a time is asked about: taken off the waiting list
// (every entry of theirs), or kept on it. Nothing is asked for a patient who is not on it.

import type { ConfirmQuestion } from '../ui/ConfirmDialog';
import { counted } from '../ui/counted';
import { hostCall } from '../store';

/** Asks with `ask` and takes the patient's entries off the list when told to. */
export async function offerLeavingWaitlist(
  patientDni: string,
  ask: (question: ConfirmQuestion) => Promise<boolean>,
): Promise<void> {
  if (!patientDni) return;
  const waiting = (await hostCall('waitlistList', {})).filter((entry) => entry.patientDni === patientDni);
  const first = waiting[0];
  if (!first) return;
  const whom = waiting.map((entry) => entry.professionalName ?? 'cualquier profesional').join(', ');
  const leave = await ask({
    title: 'Lista de espera',
    text: `${first.patientName} está en la lista de espera (${whom}). ¿La sacamos de la lista?`,
    note: waiting.length > 1 ? `Está ${counted(waiting.length, 'vez', 'veces')} en la lista: se saca de todas.` : undefined,
    ok: 'Sacar de la lista',
  });
  if (!leave) return;
  for (const entry of waiting) await hostCall('waitlistRemove', { id: entry.id });
}
