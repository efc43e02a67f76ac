// Text order for lists people read: the practice's language, so "Ñ" follows "N" and accents do
// not push a name to the end.

const collator = new Intl.Collator('es-AR');

export function compareText(a: string, b: string): number {
  return collator.compare(a, b);
}
