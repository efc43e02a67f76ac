// The page's side of the bridge: typed calls of host commands and listeners of host pushes,
// over the `quelvoHost` object the host injects before any of the page's scripts run.
import type { ArgsParam, CommandName, ResultOf } from './commands';
import type { DocSnapshotWire, QueryResultWire } from './contract.gen';
import { StoreError, toStoreError } from './errors';
import { reviveTimestamps } from './values';

export interface QuelvoHost {
  call(name: string, args?: unknown): Promise<unknown>;
  on(type: string, callback: (message: unknown) => void): () => void;
}

declare global {
  interface Window {
    quelvoHost?: QuelvoHost;
  }
}

export interface Pushes {
  watch: { type: 'watch'; id: number; snapshot: DocSnapshotWire | QueryResultWire };
  watchError: { type: 'watchError'; id: number; message: string };
  // `idle`: the core signed the page out because nobody used it for the practice's time.
  user: { type: 'user'; user: unknown; idle?: boolean };
  updateProgress: { type: 'updateProgress'; percent: number };
  // The data changed under the page as a whole (a copy restored on another computer): it boots again.
  reload: { type: 'reload' };
  // The practice's server stopped or started answering.
  server: { type: 'server'; connected: boolean };
  // What became of a change whose answer from the server was lost, in the words to show.
  commitOutcome: { type: 'commitOutcome'; saved: boolean; message: string };
}

export type PushType = keyof Pushes;

export function isInHost(): boolean {
  return typeof window !== 'undefined' && window.quelvoHost !== undefined;
}

function bridge(): QuelvoHost {
  const host = typeof window !== 'undefined' ? window.quelvoHost : undefined;
  if (!host) throw new StoreError('unavailable', 'Quelvo tiene que abrirse desde su ventana.');
  return host;
}

// Resolves with the command's result; rejects with a StoreError carrying the host's code and
// message unchanged.
export async function hostCall<N extends CommandName>(
  name: N,
  ...args: ArgsParam<N>
): Promise<ResultOf<N>> {
  let raw: unknown;
  try {
    raw = await bridge().call(name, args[0] ?? {});
  } catch (failure) {
    throw toStoreError(failure);
  }
  return reviveTimestamps(raw) as ResultOf<N>;
}

// Returns the function that removes the listener.
export function onHostPush<T extends PushType>(
  type: T,
  callback: (message: Pushes[T]) => void,
): () => void {
  return bridge().on(type, (message) => callback(reviveTimestamps(message) as Pushes[T]));
}
