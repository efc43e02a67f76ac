// A stand-in for the desktop host in page tests: every call waits until the test answers it
// (store.watch and store.unwatch answer at once), and "watch" pushes deliver rows to a live
// binding, as the host does after a commit.
import { act } from 'preact/test-utils';

import type { QuelvoHost } from '../store/host';

export interface Call {
  name: string;
  args: any;
  resolve: (value: unknown) => void;
  reject: (error: Error & { code?: string }) => void;
}

export class FakeHost implements QuelvoHost {
  calls: Call[] = [];
  private listeners = new Map<string, Set<(message: unknown) => void>>();

  call(name: string, args?: unknown): Promise<unknown> {
    return new Promise((resolve, reject) => {
      this.calls.push({ name, args, resolve, reject });
      if (name === 'store.watch' || name === 'store.unwatch') resolve(null);
    });
  }

  on(type: string, callback: (message: unknown) => void): () => void {
    const callbacks = this.listeners.get(type) ?? new Set();
    this.listeners.set(type, callbacks);
    callbacks.add(callback);
    return () => callbacks.delete(callback);
  }

  named(name: string): Call[] {
    return this.calls.filter((call) => call.name === name);
  }

  /** Delivers rows to the watch on `collection`. */
  deliver(collection: string, rows: { id: string; [field: string]: unknown }[]): void {
    const watch = this.named('store.watch').find((call) => call.args.target.spec?.collection === collection)!;
    const docs = rows.map(({ id, ...data }) => ({ id, path: `${collection}/${id}`, exists: true, data }));
    act(() => this.listeners.get('watch')?.forEach((callback) => callback({ type: 'watch', id: watch.args.id, snapshot: { docs } })));
  }

  /** Delivers a document (null: missing) to every watch on `path`. */
  deliverDoc(path: string, data: Record<string, unknown> | null): void {
    const id = path.split('/').at(-1)!;
    for (const watch of this.named('store.watch').filter((call) => call.args.target.path === path)) {
      const snapshot = { id, path, exists: data !== null, data };
      act(() => this.listeners.get('watch')?.forEach((callback) => callback({ type: 'watch', id: watch.args.id, snapshot })));
    }
  }
}
