// Turns any failure into the text a screen shows. Bridge errors carry the core's Spanish message,
// which passes through unchanged.

const FALLBACK = 'Ocurrió un error';

export function errorText(failure: unknown): string {
  if (typeof failure === 'object' && failure !== null && 'message' in failure) {
    const message = (failure as { message: unknown }).message;
    if (typeof message === 'string' && message !== '') return message;
  }
  return FALLBACK;
}
