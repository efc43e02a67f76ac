// One-shot reads and live subscriptions. The host evaluates both; a subscription is a watch id
// of this page whose deliveries arrive as "watch" and "watchError" pushes.
import type { DocSnapshotWire, QueryResultWire, WatchTarget } from './commands';
import { StoreError, toStoreError } from './errors';
import { hostCall, onHostPush } from './host';
import { CollectionReference, DocumentReference, Query } from './refs';
import { DocSnapshot, QueryResult } from './snapshots';

export async function fetchDoc(ref: DocumentReference): Promise<DocSnapshot> {
  return DocSnapshot.fromWire(await hostCall('store.get', { path: ref.path }));
}

export async function fetchQuery(target: Query | CollectionReference): Promise<QueryResult> {
  return QueryResult.fromWire(await hostCall('store.query', { spec: target.spec }));
}

interface Subscription {
  deliver(snapshot: DocSnapshotWire | QueryResultWire): void;
  fail(error: StoreError): void;
}

const subscriptions = new Map<number, Subscription>();
let nextWatchId = 1;
let listening = false;

function listenToPushes(): void {
  if (listening) return;
  listening = true;
  onHostPush('watch', (push) => subscriptions.get(push.id)?.deliver(push.snapshot));
  onHostPush('watchError', (push) =>
    subscriptions.get(push.id)?.fail(new StoreError(undefined, push.message)),
  );
}

export type ErrorCallback = (error: StoreError) => void;

// Delivers a fresh snapshot first and then whenever a commit changes the result. A failure of
// the subscription, or of `next`, goes to `error`; the subscription keeps listening. The
// returned function ends it: nothing is delivered afterwards.
export function watch(
  target: DocumentReference,
  next: (snapshot: DocSnapshot) => void,
  error?: ErrorCallback,
): () => void;
export function watch(
  target: Query | CollectionReference,
  next: (result: QueryResult) => void,
  error?: ErrorCallback,
): () => void;
export function watch(
  target: DocumentReference | Query | CollectionReference,
  next: ((snapshot: DocSnapshot) => void) | ((result: QueryResult) => void),
  error?: ErrorCallback,
): () => void {
  listenToPushes();
  const id = nextWatchId++;
  const isDocument = target instanceof DocumentReference;
  const wireTarget: WatchTarget = isDocument ? { path: target.path } : { spec: target.spec };
  const fail = (failure: StoreError) => error?.(failure);
  subscriptions.set(id, {
    deliver(snapshot) {
      try {
        if (isDocument) {
          (next as (snapshot: DocSnapshot) => void)(DocSnapshot.fromWire(snapshot as DocSnapshotWire));
        } else {
          (next as (result: QueryResult) => void)(QueryResult.fromWire(snapshot as QueryResultWire));
        }
      } catch (failure) {
        fail(toStoreError(failure));
      }
    },
    fail,
  });
  hostCall('store.watch', { id, target: wireTarget }).catch((failure: unknown) => {
    if (subscriptions.delete(id)) fail(toStoreError(failure));
  });
  return () => {
    if (!subscriptions.delete(id)) return;
    hostCall('store.unwatch', { id }).catch(() => undefined);
  };
}
