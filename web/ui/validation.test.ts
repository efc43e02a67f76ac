// Every check the browser makes on a field is told in our words, never the web view's own.
import { afterEach, expect, test } from 'vitest';

import { installOwnValidation, validationText } from './validation';

let uninstall = () => undefined as void;
afterEach(() => {
  uninstall();
  document.body.innerHTML = '';
});

function field(html: string): HTMLInputElement {
  document.body.innerHTML = `<form>${html}</form>`;
  return document.querySelector('input')!;
}

test('a PIN field says what it needs', () => {
  const pin = field('<input class="pin-input" required pattern="[0-9]{4}" maxlength="4">');
  expect(validationText(pin)).toBe('Poné los 4 números del PIN.');
  pin.value = '123';
  expect(validationText(pin)).toBe('El PIN son 4 números.');
  pin.value = '1234';
  expect(validationText(pin)).toBe('');
});

test('other checks in our words', () => {
  const cases: [string, string, string][] = [
    ['<input required>', '', 'Completá este dato.'],
    ['<input type="email">', 'ana@', 'Escribí un correo como nombre@dominio.com.'],
    ['<input type="number" min="0">', '-1', 'Tiene que ser 0 o más.'],
    ['<input type="number" max="20">', '21', 'Tiene que ser 20 o menos.'],
  ];
  for (const [html, value, text] of cases) {
    const input = field(html);
    input.value = value;
    expect(validationText(input), html).toBe(text);
  }
});

test('the installed words replace the browser’s as the field is typed in', () => {
  uninstall = installOwnValidation();
  const pin = field('<input class="pin-input" required pattern="[0-9]{4}">');
  pin.value = '12';
  pin.dispatchEvent(new Event('input', { bubbles: true }));
  expect(pin.validationMessage).toBe('El PIN son 4 números.');
  pin.value = '1234';
  pin.dispatchEvent(new Event('input', { bubbles: true }));
  expect(pin.validationMessage).toBe('');
  expect(pin.checkValidity()).toBe(true);
});
