// A labelled one-line text box: the label above, the input below, its text handed on as typed,
// and under it the refusal that is about this field, when there is one. The browser's own
// suggestions stay off: what was typed for one patient or practice must not be offered for the
// next.

import type { Ref } from 'preact';
import { useId } from 'preact/hooks';

export interface TextFieldProps {
  label: string;
  value: string | undefined;
  onValue: (value: string) => void;
  type?: 'text' | 'email' | 'tel';
  placeholder?: string;
  required?: boolean;
  inputRef?: Ref<HTMLInputElement>;
  /** What is wrong with what was typed here; shown under the field. */
  error?: string | undefined;
  onBlur?: () => void;
}

export function TextField({
  label,
  value,
  onValue,
  type = 'text',
  placeholder,
  required,
  inputRef,
  error,
  onBlur,
}: TextFieldProps) {
  const errorId = useId();
  return (
    <label class="field">
      <span class="field-label">{label}</span>
      <input
        ref={inputRef}
        type={type}
        value={value ?? ''}
        placeholder={placeholder}
        required={required}
        autoComplete="off"
        aria-invalid={error ? 'true' : undefined}
        aria-describedby={error ? errorId : undefined}
        onInput={(event) => onValue(event.currentTarget.value)}
        onBlur={onBlur}
      />
      {error && (
        <span id={errorId} class="field-error" role="alert">
          {error}
        </span>
      )}
    </label>
  );
}
