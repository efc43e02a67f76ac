// Screen bindings: a live subscription tied to the life of the component that uses it. Each
// delivery renders the component again; the subscription ends when the component goes away.
// Subscriptions start right after the drawing that asks for them, not a frame later, so that a
// screen moving to another day asks the host at once.
import { useLayoutEffect, useState } from 'preact/hooks';

import { toStoreError } from './errors';
import { watch } from './reads';
import { collection, db, doc, query, type QueryClause } from './refs';
import type { DocumentData } from './values';

export type Row = DocumentData & { id: string };

export interface LiveCollection<T> {
  data: T[];
  loading: boolean;
  error: string | null;
}

// What a binding holds, and for which path and keys it was delivered.
interface Held<T> extends LiveCollection<T> {
  keys: readonly unknown[];
}

const sameKeys = (a: readonly unknown[], b: readonly unknown[]) =>
  a.length === b.length && a.every((key, index) => Object.is(key, b[index]));

// The rows of a collection path (each document's fields with its `id`), in result order.
// It subscribes again only when the path or one of `extraKeys` changes: the clauses are taken
// when the subscription is made. While a new subscription waits for its first delivery the
// previous rows stay, and it reads as loading from the drawing that asks for it on. With no
// path nothing is watched and the state stays as it is.
export function liveCollection<T = Row>(
  path: string | null | undefined,
  clauses: readonly QueryClause[] = [],
  extraKeys: readonly unknown[] = [],
): LiveCollection<T> {
  const keys = [path, ...extraKeys];
  const [held, setHeld] = useState<Held<T>>(() => ({ data: [], loading: true, error: null, keys }));

  useLayoutEffect(() => {
    if (!path) return undefined;
    const fail = (failure: unknown) =>
      setHeld({ data: [], loading: false, error: toStoreError(failure).message, keys });
    // A subscription made again for the same keys (after none was watched) waits too.
    setHeld((current) => (current.loading ? current : { ...current, loading: true }));
    try {
      return watch(
        query(collection(db, path), ...clauses),
        (result) =>
          setHeld({
            data: result.docs.map((snapshot) => ({ ...snapshot.data, id: snapshot.id }) as T),
            loading: false,
            error: null,
            keys,
          }),
        fail,
      );
    } catch (failure) {
      fail(failure);
      return undefined;
    }
    // The clauses are deliberately not a dependency.
  }, keys);

  const { data, loading, error } = held;
  return { data, loading: loading || (!!path && !sameKeys(held.keys, keys)), error };
}

// undefined while not yet known, null when the document is missing (or cannot be read), or
// the document's fields.
export type LiveDocument<T> = T | null | undefined;

export function liveDocument<T = DocumentData>(path: string | null | undefined): LiveDocument<T> {
  const [value, setValue] = useState<LiveDocument<T>>(undefined);

  useLayoutEffect(() => {
    if (!path) return undefined;
    try {
      return watch(
        doc(db, path),
        (snapshot) => setValue(() => (snapshot.exists ? (snapshot.data as T) : null)),
        () => setValue(null),
      );
    } catch {
      setValue(null);
      return undefined;
    }
  }, [path]);

  return value;
}
