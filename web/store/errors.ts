// StoreError: the one failure type the page sees. `code` is a text such as "invalid-argument"
// or "permission-denied", one of the numbers 6 and 5, or absent for host failures that carry
// only a message; the message is Spanish and shown unchanged.
export type ErrorCode = string | number;

export class StoreError extends Error {
  readonly code: ErrorCode | undefined;

  constructor(code: ErrorCode | undefined, message: string) {
    super(message);
    this.name = 'StoreError';
    this.code = code;
  }
}

// Any failure as a StoreError, keeping the code of errors that carry one.
export function toStoreError(failure: unknown): StoreError {
  if (failure instanceof StoreError) return failure;
  if (failure instanceof Error) {
    const code = (failure as { code?: unknown }).code;
    return new StoreError(
      typeof code === 'string' || typeof code === 'number' ? code : undefined,
      failure.message,
    );
  }
  return new StoreError(undefined, String(failure));
}
