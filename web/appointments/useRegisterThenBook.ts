// "Dar turno" for a patient who may not be registered yet: a patient typed in the quick
// registration is registered first, once (a booking refused afterwards keeps that patient
// chosen), and then the booking runs with the patient's DNI. A refused registration keeps the
// chosen start and every field; its words go by the field they are about, or under the dialog
// when they are about none. A refused booking shows the core's reason and calls `onRefused`.
// Once the dialog is gone nothing of it changes.

import { useState } from 'preact/hooks';

import { hostCall } from '../store';
import { errorText } from '../ui/errorText';
import type { PatientChoice } from './PatientGroup';
import { textOf, type Patient } from './records';

export interface RegisterThenBook {
  saving: boolean;
  /** Registers the typed patient when there is one, then runs `book` with the patient's DNI. */
  run: (book: (patientDni: string) => Promise<void>) => Promise<void>;
}

export function useRegisterThenBook(
  patient: PatientChoice,
  alive: { readonly current: boolean },
  onError: (text: string) => void,
  onRefused: () => void,
): RegisterThenBook {
  const [saving, setSaving] = useState(false);
  const run = async (book: (patientDni: string) => Promise<void>) => {
    setSaving(true);
    try {
      let chosen: Patient | null = patient.chosen;
      if (chosen === null && patient.form !== null) {
        try {
          chosen = (await hostCall('registerPatient', patient.form)) as Patient;
        } catch (failure) {
          if (!alive.current) return;
          const fieldsPass = await patient.checkForm().catch(() => true);
          if (fieldsPass && alive.current) onError(errorText(failure));
          return;
        }
        patient.choose(chosen);
      }
      await book(textOf(chosen?.dni) || (chosen?.id ?? ''));
    } catch (failure) {
      if (!alive.current) return;
      onError(errorText(failure));
      onRefused();
    } finally {
      if (alive.current) setSaving(false);
    }
  };
  return { saving, run };
}
