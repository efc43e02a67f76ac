// A month typed as the practice writes it, "01/2027", key by key. The browser's own month field
// names the month ("diciembre de 2026") and reads digits typed into it by guesses of its own
// ("0", "1", "2" reads as December), so this one is a plain text box: what is typed stays as
// typed, a whole month ("1/2027", "01/2027", "012027") is handed on as it is completed, the arrow
// keys step one month up or down, and leaving the box shows the month handed on last, written
// "MM/AAAA".

import { useEffect, useRef } from 'preact/hooks';

export interface MonthFieldProps {
  /** ISO month, "2027-01". */
  value: string;
  onValue: (month: string) => void;
  label?: string;
  class?: string;
}

/** "2027-01" as shown: "01/2027". */
export function monthText(iso: string): string {
  const match = /^(\d{4})-(\d{2})$/.exec(iso);
  return match ? `${match[2]}/${match[1]}` : '';
}

/** The ISO month a typed text names, or null while it is not a whole month. */
export function typedMonth(text: string): string | null {
  const trimmed = text.trim();
  const match = /^(\d{1,2})\s*[/.\- ]\s*(\d{4})$/.exec(trimmed) ?? /^(\d{2})(\d{4})$/.exec(trimmed);
  if (!match) return null;
  const month = Number(match[1]);
  const year = Number(match[2]);
  if (month < 1 || month > 12 || year < 1000) return null;
  return `${year}-${String(month).padStart(2, '0')}`;
}

/** The ISO month `steps` months after `iso`. */
export function stepMonth(iso: string, steps: number): string {
  const [year, month] = iso.split('-').map(Number) as [number, number];
  const index = year * 12 + (month - 1) + steps;
  return `${Math.floor(index / 12)}-${String((index % 12) + 1).padStart(2, '0')}`;
}

export function MonthField({ value, onValue, label, class: className }: MonthFieldProps) {
  const input = useRef<HTMLInputElement>(null);
  const shown = useRef(value);
  useEffect(() => {
    shown.current = value;
    const field = input.current;
    if (field && document.activeElement !== field) field.value = monthText(value);
  }, [value]);

  const handOn = (month: string) => {
    if (month === shown.current) return;
    shown.current = month;
    onValue(month);
  };

  return (
    <input
      ref={input}
      type="text"
      inputMode="numeric"
      class={className}
      aria-label={label}
      placeholder="mm/aaaa"
      maxLength={9}
      autoComplete="off"
      defaultValue={monthText(value)}
      onInput={(event) => {
        const month = typedMonth(event.currentTarget.value);
        if (month) handOn(month);
      }}
      onKeyDown={(event) => {
        if (event.key !== 'ArrowUp' && event.key !== 'ArrowDown') return;
        event.preventDefault();
        const month = stepMonth(shown.current, event.key === 'ArrowUp' ? 1 : -1);
        event.currentTarget.value = monthText(month);
        handOn(month);
      }}
      onBlur={(event) => {
        event.currentTarget.value = monthText(shown.current);
      }}
    />
  );
}
