// A labelled one-line text box: the label above, the input below, its text handed on as typed.
// The browser's own suggestions stay off: what was typed for one patient or practice must not be
// offered for the next.

import type { Ref } from 'preact';

export interface TextFieldProps {
  label: string;
  value: string | undefined;
  onValue: (value: string) => void;
  type?: 'text' | 'email' | 'tel';
  placeholder?: string;
  required?: boolean;
  inputRef?: Ref<HTMLInputElement>;
}

export function TextField({ label, value, onValue, type = 'text', placeholder, required, inputRef }: TextFieldProps) {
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
        onInput={(event) => onValue(event.currentTarget.value)}
      />
    </label>
  );
}
