// The rules of typing a four-digit PIN, kept apart from the components that draw the field and
// the keypad so they can be tested without a page.

export const PIN_LENGTH = 4;

/** What a PIN field keeps of an edit: its ASCII digits, in order, at most four. */
export function cleanPin(text: string): string {
  return text.replace(/[^0-9]/g, '').slice(0, PIN_LENGTH);
}

export function isCompletePin(text: string): boolean {
  return /^[0-9]{4}$/.test(text);
}

export type PinKey = { kind: 'digit'; digit: string } | { kind: 'erase' };

interface KeyLike {
  key: string;
  ctrlKey?: boolean;
  altKey?: boolean;
  metaKey?: boolean;
}

/** The keypad action of a physical key, or null for a key the keypad does not take. Shortcuts
 *  with Ctrl, Alt or Meta stay with the web view. */
export function pinKeyOf(event: KeyLike): PinKey | null {
  if (event.ctrlKey || event.altKey || event.metaKey) return null;
  if (/^[0-9]$/.test(event.key)) return { kind: 'digit', digit: event.key };
  if (event.key === 'Backspace') return { kind: 'erase' };
  return null;
}

const NON_TEXT_INPUTS = new Set([
  'button',
  'checkbox',
  'color',
  'file',
  'hidden',
  'image',
  'radio',
  'range',
  'reset',
  'submit',
]);

/** True when a key press belongs to a field the person is typing into, which the keypad must
 *  leave alone. */
export function isTextEntryTarget(target: EventTarget | null): boolean {
  if (typeof Element === 'undefined' || !(target instanceof Element)) return false;
  if (target instanceof HTMLTextAreaElement) return true;
  if (target instanceof HTMLInputElement) return !NON_TEXT_INPUTS.has(target.type);
  return target instanceof HTMLElement && target.isContentEditable;
}

export interface PinEntryOptions {
  /** Read at every key, so the entry follows the keypad's current state. */
  isDisabled(): boolean;
  /** Called once with the four digits; the entry clears when it settles, whichever way. */
  complete(pin: string): unknown;
  /** Called whenever the digits shown change. */
  changed(digits: string): void;
}

/** The digits typed so far on a keypad. The fourth digit hands the PIN over once, right after the
 *  current step (so the fourth dot is drawn first); keys are ignored until that hand-over has
 *  finished and cleared the digits, so a fast typist cannot trigger a second attempt. */
export class PinEntry {
  private typed = '';
  private completing = false;

  constructor(private readonly options: PinEntryOptions) {}

  get digits(): string {
    return this.typed;
  }

  press(digit: string): void {
    if (!this.accepting() || !/^[0-9]$/.test(digit)) return;
    if (this.typed.length >= PIN_LENGTH) return;
    this.update(this.typed + digit);
    if (this.typed.length === PIN_LENGTH) {
      this.completing = true;
      setTimeout(() => void this.handOver(this.typed), 0);
    }
  }

  erase(): void {
    if (!this.accepting() || this.typed === '') return;
    this.update(this.typed.slice(0, -1));
  }

  private accepting(): boolean {
    return !this.completing && !this.options.isDisabled();
  }

  private async handOver(pin: string): Promise<void> {
    try {
      await this.options.complete(pin);
    } catch (failure) {
      // the screen that gave `complete` shows its own failures; this only keeps the keypad usable
      console.error(failure);
    } finally {
      this.completing = false;
      this.update('');
    }
  }

  private update(digits: string): void {
    this.typed = digits;
    this.options.changed(digits);
  }
}
