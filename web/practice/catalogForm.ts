// The editing state of a catalog screen (insurers, appointment types): at most one record's form
// open above the table. While its write runs the form is read-only and nothing can close or
// replace it, so a second "Guardar" cannot send the record again and nothing typed is lost. The
// outcome is always told: on the form while the screen is shown, as a toast once it was left.

import { useEffect, useRef, useState } from 'preact/hooks';

import { errorText } from '../ui/errorText';
import { showToast } from '../ui/toast';
import { messagesOf } from './catalog';

export interface CatalogForm<F> {
  form: F | null;
  errors: string[];
  /** True while the open form's write runs. */
  saving: boolean;
  /** A good `key` for the form: a new one each time a form opens or closes. */
  opening: number;
  open: (next: F) => void;
  close: () => void;
  /** Replaces the open form's values as the person types. */
  edit: (next: F) => void;
  /** Sends the open form through `call`; closes it when saved, or shows the messages to fix. */
  save: (call: (form: F) => Promise<object>) => void;
}

export function useCatalogForm<F>(): CatalogForm<F> {
  const [form, setForm] = useState<F | null>(null);
  const [errors, setErrors] = useState<string[]>([]);
  const [opening, setOpening] = useState(0);
  const [saving, setSaving] = useState(false);
  // Read synchronously: two presses in one frame see the first one's write.
  const writing = useRef(false);
  const shown = useRef(true);
  useEffect(
    () => () => {
      shown.current = false;
    },
    [],
  );

  const show = (next: F | null) => {
    if (writing.current) return;
    setOpening((count) => count + 1);
    setForm(next);
    setErrors([]);
  };
  const refused = (messages: string[]) => {
    if (shown.current) setErrors(messages);
    else showToast(`No se guardó: ${messages.join(' ')}`);
  };

  return {
    form,
    errors,
    saving,
    opening,
    open: show,
    close: () => show(null),
    edit: (next) => {
      if (!writing.current) setForm(next);
    },
    save: (call) => {
      if (form === null || writing.current) return;
      writing.current = true;
      setSaving(true);
      setErrors([]);
      call(form)
        .then(
          (reply) => {
            const messages = messagesOf(reply);
            writing.current = false;
            if (messages) refused(messages);
            else show(null);
          },
          (failure: unknown) => {
            writing.current = false;
            refused([errorText(failure)]);
          },
        )
        .finally(() => {
          writing.current = false;
          if (shown.current) setSaving(false);
        });
    },
  };
}
