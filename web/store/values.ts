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
// depth, as the core does when it reads a document. The value is the page's own fresh parse
// and is revived in place: copying every map cost a full day's rows several milliseconds. A
// value revived twice is unchanged the second time.
export function reviveTimestamps(value: unknown): unknown {
  if (value === null || typeof value !== 'object') return value;
  if (Array.isArray(value)) {
    for (let index = 0; index < value.length; index += 1) value[index] = reviveTimestamps(value[index]);
    return value;
  }
  const source = value as Record<string, unknown>;
  const keys = Object.keys(source);
  if (keys.length === 1 && keys[0] === '__ts' && typeof source.__ts === 'number') {
    return Timestamp.fromMillis(source.__ts);
  }
  for (const key of keys) {
    const field = source[key];
    const revived = reviveTimestamps(field);
    if (revived === field) continue;
    // defineProperty, so a field named __proto__ stays a field.
    Object.defineProperty(source, key, { value: revived, enumerable: true, writable: true, configurable: true });
  }
  return value;
}
