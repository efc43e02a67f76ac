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
