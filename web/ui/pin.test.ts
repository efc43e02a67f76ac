import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { cleanPin, isCompletePin, isTextEntryTarget, PinEntry, pinKeyOf } from './pin';

describe('cleanPin', () => {
  it.each([
    ['12a34', '1234'],
    ['12345', '1234'],
    [' 1 2', '12'],
    ['١٢٣٤', ''],
    ['', ''],
  ])('keeps the ASCII digits of %j as %j', (typed, kept) => {
    expect(cleanPin(typed)).toBe(kept);
  });
});

describe('isCompletePin', () => {
  it.each([
    ['1234', true],
    ['123', false],
    ['12345', false],
    ['12a4', false],
    ['١٢٣٤', false],
  ])('%j → %s', (pin, complete) => {
    expect(isCompletePin(pin)).toBe(complete);
  });
});

describe('pinKeyOf', () => {
  it.each([
    [{ key: '7' }, { kind: 'digit', digit: '7' }],
    [{ key: 'Backspace' }, { kind: 'erase' }],
    [{ key: 'a' }, null],
    [{ key: 'Enter' }, null],
    [{ key: '1', ctrlKey: true }, null],
    [{ key: 'Backspace', altKey: true }, null],
  ])('%j → %j', (event, action) => {
    expect(pinKeyOf(event)).toEqual(action);
  });
});

describe('isTextEntryTarget', () => {
  const input = (type: string) => Object.assign(document.createElement('input'), { type });
  it.each([
    ['a text input', input('text'), true],
    ['a PIN input', input('password'), true],
    ['an e-mail input', input('email'), true],
    ['a text area', document.createElement('textarea'), true],
    ['a checkbox', input('checkbox'), false],
    ['a button', document.createElement('button'), false],
    ['the page body', document.body, false],
    ['nothing', null, false],
  ])('%s → %s', (_name, target, expected) => {
    expect(isTextEntryTarget(target)).toBe(expected);
  });
});

describe('PinEntry', () => {
  let disabled: boolean;
  let shown: string[];

  beforeEach(() => {
    vi.useFakeTimers();
    disabled = false;
    shown = [];
  });
  afterEach(() => vi.useRealTimers());

  const entryWith = (complete: (pin: string) => unknown) =>
    new PinEntry({ isDisabled: () => disabled, complete, changed: (digits) => shown.push(digits) });

  const typeAll = (entry: PinEntry, digits: string) => [...digits].forEach((digit) => entry.press(digit));

  it('hands the four digits over once, after the fourth dot is drawn', async () => {
    const complete = vi.fn();
    const entry = entryWith(complete);
    typeAll(entry, '123456');
    expect(shown).toEqual(['1', '12', '123', '1234']);
    expect(complete).not.toHaveBeenCalled();
    await vi.runAllTimersAsync();
    expect(complete).toHaveBeenCalledTimes(1);
    expect(complete).toHaveBeenCalledWith('1234');
  });

  it('keeps the digits while the hand-over runs and clears them when it finishes', async () => {
    let finish = () => {};
    const entry = entryWith(() => new Promise<void>((resolve) => (finish = resolve)));
    typeAll(entry, '4321');
    await vi.runAllTimersAsync();
    entry.press('9');
    entry.erase();
    expect(entry.digits).toBe('4321');
    finish();
    await vi.runAllTimersAsync();
    expect(entry.digits).toBe('');
    expect(shown.at(-1)).toBe('');
  });

  it('clears the digits also when the hand-over fails', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const entry = entryWith(() => Promise.reject(new Error('PIN incorrecto.')));
    typeAll(entry, '0000');
    await vi.runAllTimersAsync();
    expect(entry.digits).toBe('');
    typeAll(entry, '12');
    expect(entry.digits).toBe('12');
  });

  it('ignores digits and deletions while disabled', async () => {
    const complete = vi.fn();
    const entry = entryWith(complete);
    typeAll(entry, '12');
    disabled = true;
    typeAll(entry, '34');
    entry.erase();
    expect(entry.digits).toBe('12');
    disabled = false;
    entry.erase();
    expect(entry.digits).toBe('1');
    await vi.runAllTimersAsync();
    expect(complete).not.toHaveBeenCalled();
  });
});
