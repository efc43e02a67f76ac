// A date field that keeps exactly what is typed, key by key (a month: MonthField). The browser's field
// reports a value after every key, also half-typed ones: with day and month in place, the first
// digit of the year reads as the year 0002. Such a value is never handed on, and while the
// field has the focus nothing is written back into it, so a redraw of the screen (a clock tick,
// a live update) never resets the part being typed. Only a whole date (year 1000 or later, a
// real day) reaches `onValue`; leaving the field with something else in it shows the last date
// handed on again, so an emptied field changes nothing (unless the screen takes a blank).

import type { Ref } from 'preact';
import { useEffect, useRef } from 'preact/hooks';

import { isIsoDate } from './practiceTime';

export interface DateFieldProps {
  /** ISO date, "2027-01-15". */
  value: string;
  onValue: (value: string) => void;
  label?: string;
  class?: string;
  /** For the browser's calendar only: a date outside is still handed on, for the screen to refuse in words. */
  min?: string;
  max?: string;
  /** Hand on "" when the field is emptied (an end date that may be blank). */
  allowEmpty?: boolean;
  inputRef?: Ref<HTMLInputElement>;
}

/** Whether `text` is a whole date as the field reports it, not one half typed. */
export function isWholeDate(text: string): boolean {
  const match = /^(\d{4})-\d{2}-\d{2}$/.exec(text);
  return match !== null && Number(match[1]) >= 1000 && isIsoDate(text);
}

export function DateField({
  value,
  onValue,
  label,
  class: className,
  min,
  max,
  allowEmpty = false,
  inputRef,
}: DateFieldProps) {
  const input = useRef<HTMLInputElement>(null);
  // The value last handed on or received: what the field shows when it is not being typed in.
  const shown = useRef(value);

  useEffect(() => {
    shown.current = value;
    const field = input.current;
    if (field && document.activeElement !== field && field.value !== value) field.value = value;
  }, [value]);

  const typed = (event: Event) => {
    const text = (event.currentTarget as HTMLInputElement).value;
    if (text === shown.current) return;
    // A field that may be blank hands on a blank as soon as it is one; nothing is written back
    // meanwhile, so a date typed on from there is still kept key by key.
    if (!isWholeDate(text) && !(allowEmpty && text === '')) return;
    shown.current = text;
    onValue(text);
  };

  return (
    <input
      ref={(element) => {
        input.current = element;
        if (typeof inputRef === 'function') inputRef(element);
        else if (inputRef) inputRef.current = element;
      }}
      type="date"
      class={className}
      aria-label={label}
      defaultValue={value}
      min={min}
      max={max}
      onInput={typed}
      onChange={typed}
      onBlur={(event) => {
        const field = event.currentTarget;
        if (allowEmpty && field.value === '' && shown.current !== '') {
          shown.current = '';
          onValue('');
        } else if (field.value !== shown.current) {
          field.value = shown.current;
        }
      }}
    />
  );
}
