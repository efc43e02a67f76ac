import { describe, expect, test } from 'vitest';

import { StoreError } from './errors';
import { collection, db, doc, limit, orderBy, query, where } from './refs';
import { Timestamp } from './timestamp';
import { reviveTimestamps } from './values';

function failure(run: () => unknown): { code: unknown; message: string } {
  try {
    run();
  } catch (error) {
    expect(error).toBeInstanceOf(StoreError);
    return { code: (error as StoreError).code, message: (error as StoreError).message };
  }
  throw new Error('no falló');
}

describe('doc and collection', () => {
  test('doc of a collection alone names a new 20-character id under it', () => {
    const patients = collection(db, 'orgs', 'local', 'patients');
    const ref = doc(patients);
    expect(ref.path).toMatch(/^orgs\/local\/patients\/[A-Za-z0-9]{20}$/);
    expect(ref.parent.path).toBe('orgs/local/patients');
    expect(doc(patients).id).not.toBe(ref.id);
  });

  test.each([
    ['doc of the root with no path', () => doc(db as never), 'doc() sin ruta necesita una colección'],
    ['doc of a document with no path', () => doc(doc(db, 'orgs/local') as never), 'doc() sin ruta necesita una colección'],
    ['doc at a collection path', () => doc(db, 'orgs'), 'Ruta de documento inválida: orgs'],
    ['doc at an empty path', () => doc(db, '/'), 'Ruta de documento inválida: '],
    ['collection at a document path', () => collection(db, 'orgs/local'), 'Ruta de colección inválida: orgs/local'],
    ['collection under a collection', () => collection(collection(db, 'orgs'), 'x'), 'Ruta de colección inválida: orgs/x'],
  ])('%s fails with invalid-argument', (_, run, message) => {
    expect(failure(run)).toEqual({ code: 'invalid-argument', message });
  });

  test('paths are normalised and pieces join under the base', () => {
    const practice = doc(db, '/orgs//local/');
    expect([practice.path, practice.id, practice.parent.path]).toEqual(['orgs/local', 'local', 'orgs']);
    const members = collection(practice, 'members');
    expect([members.path, members.id]).toEqual(['orgs/local/members', 'members']);
    expect(doc(members, 'u-1').path).toBe('orgs/local/members/u-1');
  });
});

describe('query', () => {
  test('copies the query spec, applies clauses in order and leaves its base alone', () => {
    const appointments = collection(db, 'orgs/local/appointments');
    const first = query(appointments, where('status', '==', 'RESERVADO'), limit(5));
    const second = query(first, orderBy('startsAt'), where('professionalId', '==', 'p1'), limit(8));
    expect(appointments.spec).toEqual({ collection: 'orgs/local/appointments', filters: [], orders: [] });
    expect(first.spec.filters).toHaveLength(1);
    expect(first.spec.orders).toHaveLength(0);
    expect(second.spec).toEqual({
      collection: 'orgs/local/appointments',
      filters: [
        { field: 'status', op: '==', value: 'RESERVADO' },
        { field: 'professionalId', op: '==', value: 'p1' },
      ],
      orders: [{ field: 'startsAt', dir: 'asc' }],
      limit: 8,
    });
    expect(second.type).toBe('query');
  });
});

describe('timestamps on the wire', () => {
  test('one-key {__ts: number} maps become Timestamps at any depth; others stay maps', () => {
    const revived = reviveTimestamps({
      a: { __ts: 0 },
      list: [{ __ts: 1700000000123 }],
      extra: { __ts: 0, b: 1 },
      text: { __ts: '0' },
    }) as Record<string, unknown>;
    expect(revived.a).toEqual(Timestamp.fromMillis(0));
    expect((revived.list as Timestamp[])[0]!.toMillis()).toBe(1700000000123);
    expect(revived.extra).toEqual({ __ts: 0, b: 1 });
    expect(revived.text).toEqual({ __ts: '0' });
    expect(JSON.stringify(revived.a)).toBe('{"__ts":0}');
  });

  test('a field named __proto__ stays a field, with its timestamp revived', () => {
    const parsed = JSON.parse('{"__proto__": {"__ts": 5}, "x": {"__proto__": {"__ts": 6}}}') as object;
    const revived = reviveTimestamps(parsed) as Record<string, Record<string, unknown>>;
    expect(Object.getPrototypeOf(revived)).toBe(Object.prototype);
    expect(Object.keys(revived)).toEqual(['__proto__', 'x']);
    expect((Object.getOwnPropertyDescriptor(revived, '__proto__')!.value as Timestamp).toMillis()).toBe(5);
    expect((Object.getOwnPropertyDescriptor(revived.x, '__proto__')!.value as Timestamp).toMillis()).toBe(6);
    expect(reviveTimestamps(revived)).toBe(revived);
  });

  test('Timestamp from and to milliseconds', () => {
    expect(Timestamp.fromMillis(-1)).toEqual(new Timestamp(-1, 999_000_000));
    expect(Timestamp.fromMillis(1700000000000).valueOf()).toBe('0001700000000000');
    expect(new Timestamp(0, 0).valueOf()).toBe('0000000000000000');
  });
});
