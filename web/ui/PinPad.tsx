// The on-screen keypad for a PIN, which also takes digits and Backspace from the keyboard
// anywhere in the window, except while the person types into a text field.

import { useLayoutEffect, useRef, useState } from 'preact/hooks';
import { isTextEntryTarget, PIN_LENGTH, PinEntry, pinKeyOf } from './pin';
import { isPutAway } from './putAway';

export interface PinPadProps {
  onComplete: (pin: string) => unknown;
  disabled?: boolean;
  error?: string | null;
  autoFocus?: boolean;
}

const KEYS = ['1', '2', '3', '4', '5', '6', '7', '8', '9'];

export function PinPad({ onComplete, disabled = false, error, autoFocus = true }: PinPadProps) {
  const [digits, setDigits] = useState('');
  const latest = useRef({ onComplete, disabled });
  latest.current = { onComplete, disabled };

  const entryRef = useRef<PinEntry | null>(null);
  if (entryRef.current === null) {
    entryRef.current = new PinEntry({
      isDisabled: () => latest.current.disabled,
      complete: (pin) => latest.current.onComplete(pin),
      changed: setDigits,
    });
  }
  const entry = entryRef.current;
  const pad = useRef<HTMLDivElement>(null);

  // Renewed with `disabled`, so the keyboard follows what the buttons show. A layout effect, so
  // the keys are heard from the moment the pad is on screen: a quick typist picking a name and
  // typing at once loses no digit.
  useLayoutEffect(() => {
    if (!autoFocus) return;
    const onKey = (event: KeyboardEvent) => {
      if (event.defaultPrevented || isTextEntryTarget(event.target) || isPutAway(pad.current)) return;
      const key = pinKeyOf(event);
      if (key === null) return;
      event.preventDefault();
      if (disabled) return;
      if (key.kind === 'digit') entry.press(key.digit);
      else entry.erase();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [autoFocus, disabled, entry]);

  const count = digits.length;
  return (
    <div class="pinpad" ref={pad}>
      <div class="pin-dots" role="img" aria-label={`${count} de 4 números`}>
        {Array.from({ length: PIN_LENGTH }, (_, index) => (
          <span key={index} class={index < count ? 'pin-dot filled' : 'pin-dot'} />
        ))}
      </div>
      <div class="pin-error error" role="alert">
        {error || ''}
      </div>
      <div class="pin-keys">
        {KEYS.map((digit) => (
          <button key={digit} type="button" disabled={disabled} onClick={() => entry.press(digit)}>
            {digit}
          </button>
        ))}
        <span />
        <button type="button" disabled={disabled} onClick={() => entry.press('0')}>
          0
        </button>
        <button type="button" aria-label="Borrar" disabled={disabled} onClick={() => entry.erase()}>
          ⌫
        </button>
      </div>
    </div>
  );
}
