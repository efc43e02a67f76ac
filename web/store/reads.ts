// One-shot reads and live subscriptions. The host evaluates both; a subscription is a watch id
// of this page whose deliveries arrive as "watch" and "watchError" pushes.
import type { DocSnapshotWire, QueryResultWire, WatchTarget } from './contract.gen';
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

type Target = DocumentReference | Query | CollectionReference;

const keyOf = (target: Target): string =>
  target instanceof DocumentReference ? `doc ${target.path}` : `query ${JSON.stringify(target.spec)}`;

const wireOf = (target: Target): WatchTarget =>
  target instanceof DocumentReference ? { path: target.path } : { spec: target.spec };

// A subscription made before any screen asks for it: the host's answer is kept, and the first
// `watch` of the same target takes the subscription over instead of asking again.
interface AheadRead {
  id: number;
  // Whom it was read for: a change of person drops what was read for anyone else.
  owner: string;
  last: DocSnapshotWire | QueryResultWire | null;
  expiry?: ReturnType<typeof setTimeout>;
  // Settles once it has been answered, failed, dropped or taken over.
  heard: Promise<void>;
  settle: () => void;
  drop: () => void;
}

const ahead = new Map<string, AheadRead>();

function stopWatching(id: number): void {
  if (!subscriptions.delete(id)) return;
  hostCall('store.unwatch', { id }).catch(() => undefined);
}

/**
 * Subscribes to `targets` now, for `owner`'s screen about to show: once a person is chosen at
 * the sign-in, the frame's and the agenda's first reads go out while the PIN is typed, so the
 * frame can draw as soon as the PIN is right. A target that no `watch` asks for within
 * `keepMillis` is dropped; one that fails is dropped at once (the screen's own watch then asks
 * again and hears the failure). A target already read ahead is not asked twice: it passes to
 * `owner` and its keep starts again. Resolves once each target has been answered, failed or
 * dropped.
 */
export function readAhead(targets: readonly Target[], keepMillis = 10_000, owner = ''): Promise<void> {
  listenToPushes();
  const heard: Promise<void>[] = [];
  for (const target of targets) {
    const key = keyOf(target);
    const read = ahead.get(key) ?? askAhead(key, target);
    read.owner = owner;
    clearTimeout(read.expiry);
    read.expiry = setTimeout(read.drop, keepMillis);
    heard.push(read.heard);
  }
  return Promise.all(heard).then(() => undefined);
}

function askAhead(key: string, target: Target): AheadRead {
  const id = nextWatchId++;
  let settle = () => {};
  const heard = new Promise<void>((resolve) => {
    settle = resolve;
  });
  const drop = () => {
    settle();
    if (ahead.get(key)?.id !== id) return;
    clearTimeout(read.expiry);
    ahead.delete(key);
    stopWatching(id);
  };
  const read: AheadRead = { id, owner: '', last: null, heard, settle, drop };
  ahead.set(key, read);
  subscriptions.set(id, {
    deliver(snapshot) {
      read.last = snapshot;
      settle();
    },
    fail: drop,
  });
  hostCall('store.watch', { id, target: wireOf(target) }).catch((failure: unknown) => {
    if (ahead.get(key)?.id === id) {
      drop();
      return;
    }
    // Taken over already: the failure is the screen's, as for a watch of its own.
    const taker = subscriptions.get(id);
    if (taker && subscriptions.delete(id)) taker.fail(toStoreError(failure));
  });
  return read;
}

/** What a read ahead of `target` has heard so far; undefined until answered, or when not read ahead. */
export function heardAhead(target: DocumentReference): DocSnapshot | undefined;
export function heardAhead(target: Query | CollectionReference): QueryResult | undefined;
export function heardAhead(target: Target): DocSnapshot | QueryResult | undefined {
  const last = ahead.get(keyOf(target))?.last;
  if (!last) return undefined;
  return target instanceof DocumentReference
    ? DocSnapshot.fromWire(last as DocSnapshotWire)
    : QueryResult.fromWire(last as QueryResultWire);
}

/**
 * Drops every read ahead that no screen has taken, but those read for `keep`. A read belongs to
 * the person it was read for: when the person changes, what was read for another must not reach
 * the next one's screens.
 */
export function dropReadsAhead(keep?: string): void {
  for (const read of [...ahead.values()]) {
    if (keep === undefined || read.owner !== keep) read.drop();
  }
}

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
  target: Target,
  next: ((snapshot: DocSnapshot) => void) | ((result: QueryResult) => void),
  error?: ErrorCallback,
): () => void {
  listenToPushes();
  const isDocument = target instanceof DocumentReference;
  const fail = (failure: StoreError) => error?.(failure);
  const subscription: Subscription = {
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
  };

  const key = keyOf(target);
  const taken = ahead.get(key);
  if (taken) {
    // The subscription read ahead becomes this one; what it already heard is delivered before
    // the next push can arrive, so deliveries keep their order.
    ahead.delete(key);
    clearTimeout(taken.expiry);
    taken.settle();
    const { id, last } = taken;
    subscriptions.set(id, subscription);
    if (last !== null) queueMicrotask(() => subscriptions.get(id)?.deliver(last));
    return () => stopWatching(id);
  }

  const id = nextWatchId++;
  subscriptions.set(id, subscription);
  hostCall('store.watch', { id, target: wireOf(target) }).catch((failure: unknown) => {
    if (subscriptions.delete(id)) fail(toStoreError(failure));
  });
  return () => stopWatching(id);
}
