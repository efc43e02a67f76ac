// A four-digit PIN typed into a form. The field itself refuses anything but digits, and its
// pattern keeps the form from submitting until all four are there.

import { useLayoutEffect, useRef } from 'preact/hooks';
import { cleanPin, PIN_LENGTH } from './pin';

export interface PinFieldProps {
  value: string;
  onChange: (digits: string) => void;
  label?: string;
  autoFocus?: boolean;
}

export function PinField({ value, onChange, label = 'PIN (4 números)', autoFocus = false }: PinFieldProps) {
  const inputRef = useRef<HTMLInputElement>(null);
  // From the drawing that shows the field, not after the paint: digits typed the moment a
  // dialog opens are the field's.
  useLayoutEffect(() => {
    if (autoFocus) inputRef.current?.focus();
  }, [autoFocus]);

  const onInput = (event: Event) => {
    const input = event.currentTarget as HTMLInputElement;
    const digits = cleanPin(input.value);
    // when the edit changed nothing we keep (a letter typed), no redraw would undo it
    if (input.value !== digits) input.value = digits;
    onChange(digits);
  };

  return (
    <label class="field">
      <span class="field-label">{label}</span>
      <input
        ref={inputRef}
        class="pin-input"
        type="password"
        inputMode="numeric"
        autoComplete="off"
        maxLength={PIN_LENGTH}
        pattern="[0-9]{4}"
        required
        value={value}
        onInput={onInput}
      />
    </label>
  );
}
