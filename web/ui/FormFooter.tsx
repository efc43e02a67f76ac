// The buttons under a form: "Cancelar" when the form can be left, and the submitting button,
// which reads its busy label and cannot be pressed again while the form's write runs. It sits
// inside the <form>, so Enter in a field submits through it.

export interface FormFooterProps {
  /** The submitting button's label. */
  submit?: string;
  /** Shown on the submitting button while the write runs. */
  busyLabel?: string;
  busy?: boolean;
  /** False while the form cannot be sent yet (an incomplete PIN). */
  ready?: boolean;
  /** Without it there is no "Cancelar". */
  onCancel?: () => void;
}

export function FormFooter({
  submit = 'Guardar',
  busyLabel = 'Guardando…',
  busy = false,
  ready = true,
  onCancel,
}: FormFooterProps) {
  return (
    <div class="modal-foot">
      {onCancel && (
        <button type="button" onClick={onCancel}>
          Cancelar
        </button>
      )}
      <button type="submit" class="primary" disabled={busy || !ready} aria-busy={busy}>
        {busy ? busyLabel : submit}
      </button>
    </div>
  );
}
