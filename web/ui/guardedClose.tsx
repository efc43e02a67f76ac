// Closing a dialog that holds typed text by a press outside it, ✕ or Escape asks first
// ("¿Cerrar sin guardar lo que escribiste?"), so nothing typed is thrown away by a stray click.
// The dialog's own "Cancelar" is a choice of its own and closes at once.

import type { VNode } from 'preact';

import { useConfirmDialog } from './ConfirmDialog';

export interface GuardedClose {
  /** For the Modal's onClose: asks when something is typed, then closes. */
  close: () => void;
  /** The question's dialog, placed beside the Modal. */
  dialog: VNode | null;
}

export function useGuardedClose(typed: boolean, onClose: () => void, title: string): GuardedClose {
  const confirm = useConfirmDialog();
  const close = async () => {
    if (typed && !(await confirm.ask({ title, text: '¿Cerrar sin guardar lo que escribiste?', ok: 'Cerrar', danger: true }))) {
      return;
    }
    onClose();
  };
  return { close: () => void close(), dialog: confirm.dialog };
}
