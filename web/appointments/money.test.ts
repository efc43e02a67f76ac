import { expect, test } from 'vitest';

import { pesos } from './money';

test.each([
  [2500, '2.500'],
  [1234.5, '1.234,5'],
  [0, '0'],
  [999, '999'],
  [1000000, '1.000.000'],
  [12.3456, '12,346'],
  [0.1 + 0.2, '0,3'],
  [1500.05, '1.500,05'],
  [-2500, '-2.500'],
  [Number.NaN, ''],
])('%d pesos read %j', (amount, text) => {
  expect(pesos(amount)).toBe(text);
});
