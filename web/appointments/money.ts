// Amounts of money as people in Argentina write them: a period between thousands and a comma
// before the decimals, at most three decimals, no trailing zeros ("2.500", "1.234,5").

const MAX_DECIMALS = 3;

export function pesos(amount: number): string {
  if (!Number.isFinite(amount)) return '';
  const scaled = Math.round(Math.abs(amount) * 10 ** MAX_DECIMALS);
  const sign = amount < 0 && scaled > 0 ? '-' : '';
  const whole = Math.floor(scaled / 10 ** MAX_DECIMALS);
  const decimals = String(scaled % 10 ** MAX_DECIMALS)
    .padStart(MAX_DECIMALS, '0')
    .replace(/0+$/, '');
  const grouped = String(whole).replace(/\B(?=(\d{3})+(?!\d))/g, '.');
  return sign + grouped + (decimals ? `,${decimals}` : '');
}

/** Whole cents as pesos: "3.000", "3.000,50" (the cents only when there are any). */
export function pesosFromCents(cents: number): string {
  if (!Number.isFinite(cents)) return '';
  const whole = Math.trunc(Math.abs(cents) / 100);
  const rest = Math.round(Math.abs(cents)) % 100;
  const sign = cents < 0 && (whole > 0 || rest > 0) ? '-' : '';
  const grouped = String(whole).replace(/\B(?=(\d{3})+(?!\d))/g, '.');
  return sign + grouped + (rest > 0 ? `,${String(rest).padStart(2, '0')}` : '');
}

/** "$ 3.000,50" of whole cents. */
export function moneyFromCents(cents: number): string {
  return `$ ${pesosFromCents(cents)}`;
}
