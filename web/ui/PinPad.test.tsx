import { render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';

import { PinField } from './PinField';
import { PinPad } from './PinPad';

let root: HTMLElement;

beforeEach(() => {
  root = document.createElement('div');
  document.body.appendChild(root);
});

afterEach(() => {
  act(() => render(null, root));
  root.remove();
});

const dotsLabel = () => root.querySelector('.pin-dots')?.getAttribute('aria-label');
const keyDown = (target: EventTarget, key: string) =>
  act(() => {
    target.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true }));
  });

describe('PinPad', () => {
  it('takes digits and Backspace from the keyboard anywhere in the window', () => {
    act(() => render(<PinPad onComplete={() => {}} />, root));
    keyDown(document.body, '1');
    keyDown(document.body, '2');
    keyDown(document.body, 'Backspace');
    keyDown(document.body, 'x');
    expect(dotsLabel()).toBe('1 de 4 números');
  });

  it('leaves alone the digits typed into a text field of the same screen', () => {
    act(() =>
      render(
        <>
          <input type="text" />
          <PinPad onComplete={() => {}} />
        </>,
        root,
      ),
    );
    const field = root.querySelector('input') as HTMLInputElement;
    keyDown(field, '5');
    expect(dotsLabel()).toBe('0 de 4 números');
  });

  it('ignores the keyboard while disabled and follows it again when enabled', () => {
    const pad = (disabled: boolean) => render(<PinPad onComplete={() => {}} disabled={disabled} />, root);
    act(() => pad(true));
    keyDown(document.body, '3');
    expect(dotsLabel()).toBe('0 de 4 números');
    act(() => pad(false));
    keyDown(document.body, '3');
    expect(dotsLabel()).toBe('1 de 4 números');
  });

  it('shows the error under the dots', () => {
    act(() => render(<PinPad onComplete={() => {}} error="PIN incorrecto." />, root));
    expect(root.querySelector('.pin-error')?.textContent).toBe('PIN incorrecto.');
  });
});

describe('PinField', () => {
  it('passes on only the digits typed, at most four', () => {
    const changes: string[] = [];
    act(() => render(<PinField value="" onChange={(digits) => changes.push(digits)} />, root));
    const input = root.querySelector('input') as HTMLInputElement;
    for (const typed of ['1', '12', '12a', '123', '1234', '12345']) {
      input.value = typed;
      act(() => {
        input.dispatchEvent(new Event('input', { bubbles: true }));
      });
    }
    expect(changes).toEqual(['1', '12', '12', '123', '1234', '1234']);
    expect(input.value).toBe('1234');
  });

  it.each([
    ['', false],
    ['123', false],
    ['1234', true],
  ])('keeps its form from submitting with %j: valid is %s', (value, valid) => {
    act(() =>
      render(
        <form>
          <PinField value={value} onChange={() => {}} />
        </form>,
        root,
      ),
    );
    expect((root.querySelector('form') as HTMLFormElement).checkValidity()).toBe(valid);
  });
});
