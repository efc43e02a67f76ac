// The catalog screens' "Guardar" stays enabled while its write runs. This keeps a second press
// meanwhile from sending the record again (a new record would be written twice), and drops a
// reply that arrives after its form was closed or replaced by another record's.

import { useRef, useState } from 'preact/hooks';

import { errorText } from '../ui/errorText';
import { messagesOf } from './catalog';

export interface SaveGuard {
  /** Changes each time a form opens or closes; a good `key` for the form. */
  opening: number;
  /** Call when a form opens or closes: replies still on their way no longer count. */
  newForm: () => void;
  /** Runs `call` unless one is running; hands its outcome on only if its form is still open. */
  run: <R>(call: () => Promise<R>, done: (reply: R) => void, failed: (failure: unknown) => void) => void;
}

export function useSaveGuard(): SaveGuard {
  const [opening, setOpening] = useState(0);
  const current = useRef(0);
  const running = useRef(false);

  return {
    opening,
    newForm: () => {
      current.current += 1;
      setOpening(current.current);
    },
    run: (call, done, failed) => {
      if (running.current) return;
      running.current = true;
      const mine = current.current;
      call()
        .then(
          (reply) => mine === current.current && done(reply),
          (failure: unknown) => mine === current.current && failed(failure),
        )
        .finally(() => {
          running.current = false;
        });
    },
  };
}

/** The editing state of a catalog screen: at most one record's form open above the table. */
export interface CatalogForm<F> {
  form: F | null;
  errors: string[];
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
  const guard = useSaveGuard();

  const show = (next: F | null) => {
    guard.newForm();
    setForm(next);
    setErrors([]);
  };
  const close = () => show(null);
  return {
    form,
    errors,
    opening: guard.opening,
    open: show,
    close,
    edit: setForm,
    save: (call) => {
      if (form === null) return;
      guard.run(
        () => call(form),
        (reply) => {
          const messages = messagesOf(reply);
          if (messages) setErrors(messages);
          else close();
        },
        (failure) => setErrors([errorText(failure)]),
      );
    },
  };
}
