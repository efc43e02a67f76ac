// Closing the new-appointment dialog: anything the person typed (a search, a reason, a quick
// registration) is asked about first; the DNI a caller filled in is not the person's typing.

import type { VNode } from 'preact';

import { useConfirmDialog } from '../ui/ConfirmDialog';
import type { PatientChoice } from './PatientGroup';

export interface CloseGuard {
  requestClose: () => Promise<void>;
  /** The question, to draw with the dialog. */
  dialog: VNode | null;
}

export function typedInDialog(patient: PatientChoice, reason: string, filledDni: string | undefined): boolean {
  const search = patient.searchText.trim();
  const form = patient.form;
  return (
    (search !== '' && search !== (filledDni ?? '')) ||
    reason.trim() !== '' ||
    (form !== null &&
      [form.firstName, form.lastName, form.phone, form.email, form.memberNumber].some((field) => field.trim() !== ''))
  );
}

export function useCloseGuard(typed: boolean, title: string, onClose: () => void): CloseGuard {
  const confirm = useConfirmDialog();
  const requestClose = async () => {
    if (
      typed &&
      !(await confirm.ask({ title, text: '¿Cerrar sin guardar lo que escribiste?', ok: 'Cerrar', danger: true }))
    ) {
      return;
    }
    onClose();
  };
  return { requestClose, dialog: confirm.dialog };
}
