// What documents hold, as the page sees them, and the wire rule for timestamps.
import { Timestamp } from './timestamp';

export type StoreValue =
  | null
  | boolean
  | number
  | string
  | Timestamp
  | StoreValue[]
  | { [field: string]: StoreValue };

export type DocumentData = { [field: string]: StoreValue };

/** A stored text field's value; "" when the field is missing or holds something else. */
export function textOf(value: unknown): string {
  return typeof value === 'string' ? value : '';
}

// A map: not null, not an array, not a Timestamp.
export function isPlainMap(value: unknown): value is DocumentData {
  return (
    value !== null && typeof value === 'object' && !Array.isArray(value) && !(value instanceof Timestamp)
  );
}

// Turns every one-key object {"__ts": number} of parsed host JSON into a Timestamp, at any
// depth, as the core does when it reads a document.
export function reviveTimestamps(value: unknown): unknown {
  if (Array.isArray(value)) return value.map(reviveTimestamps);
  if (value === null || typeof value !== 'object') return value;
  const source = value as Record<string, unknown>;
  const keys = Object.keys(source);
  if (keys.length === 1 && keys[0] === '__ts' && typeof source.__ts === 'number') {
    return Timestamp.fromMillis(source.__ts);
  }
  const out: Record<string, unknown> = {};
  for (const key of keys) {
    // defineProperty, so a field named __proto__ stays a field.
    Object.defineProperty(out, key, {
      value: reviveTimestamps(source[key]),
      enumerable: true,
      writable: true,
      configurable: true,
    });
  }
  return out;
}
