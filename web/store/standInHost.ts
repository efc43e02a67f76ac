// The page tests' stand-in for the host's bridge: it records every call, answers the commands it
// was given answers for, and leaves the rest to the test, which settles them one by one, pushes
// messages and delivers rows to the screens' live reads. Only tests import it.
import { act } from 'preact/test-utils';
import { vi } from 'vitest';

import type { QuelvoHost } from './host';

export interface HostCall {
  name: string;
  // Each test reads the arguments of the command it sent, whatever their shape.
  // eslint-disable-next-line @typescript-eslint/no-explicit-any -- read as each test's own command
  args: any;
  resolve: (value: unknown) => void;
  reject: (error: Error & { code?: string }) => void;
}

export type HostAnswer = (args: unknown) => unknown;

/** What a command without an answer gets: nothing until the test settles it, a failure, or null. */
export type Unanswered = 'pending' | 'fail' | 'null';

export class StandInHost implements QuelvoHost {
  calls: HostCall[] = [];
  private listeners = new Map<string, Set<(message: unknown) => void>>();

  constructor(
    private answers: Record<string, HostAnswer> = {},
    private unanswered: Unanswered = 'pending',
  ) {}

  call(name: string, args?: unknown): Promise<unknown> {
    return new Promise((resolve, reject) => {
      this.calls.push({ name, args, resolve, reject });
      const answer = this.answers[name];
      if (answer) {
        Promise.resolve()
          .then(() => answer(args))
          .then(resolve, reject);
      } else if (name === 'store.watch' || name === 'store.unwatch' || this.unanswered === 'null') {
        resolve(null);
      } else if (this.unanswered === 'fail') {
        reject(new Error(`sin respuesta para ${name}`));
      }
    });
  }

  on(type: string, callback: (message: unknown) => void): () => void {
    const callbacks = this.listeners.get(type) ?? new Set();
    this.listeners.set(type, callbacks);
    callbacks.add(callback);
    return () => callbacks.delete(callback);
  }

  push(message: { type: string; [key: string]: unknown }): void {
    act(() => this.listeners.get(message.type)?.forEach((callback) => callback(message)));
  }

  names(): string[] {
    return this.calls.map((call) => call.name);
  }

  named(name: string): HostCall[] {
    return this.calls.filter((call) => call.name === name);
  }

  // eslint-disable-next-line @typescript-eslint/no-explicit-any -- a watch target of any shape
  lastWatch(): { id: number; target: any } {
    const watches = this.named('store.watch');
    return watches[watches.length - 1]!.args;
  }

  /** Delivers rows to the live read of `collection`. */
  deliver(collection: string, rows: { id: string; [field: string]: unknown }[]): void {
    const watch = this.named('store.watch').find((call) => call.args.target.spec?.collection === collection)!;
    const docs = rows.map(({ id, ...data }) => ({ id, path: `${collection}/${id}`, exists: true, data }));
    this.push({ type: 'watch', id: watch.args.id, snapshot: { docs } });
  }

  /** Delivers a document (null: missing) to every live read of `path`. */
  deliverDoc(path: string, data: Record<string, unknown> | null): void {
    const id = path.split('/').at(-1)!;
    for (const watch of this.named('store.watch').filter((call) => call.args.target.path === path)) {
      this.push({ type: 'watch', id: watch.args.id, snapshot: { id, path, exists: data !== null, data } });
    }
  }
}

/** Puts `host` where the page looks for the bridge; `removeHost` takes it away again. */
export function installHost<H extends QuelvoHost>(host: H): H {
  Object.defineProperty(window, 'quelvoHost', { value: host, configurable: true, writable: true });
  return host;
}

export function removeHost(): void {
  delete window.quelvoHost;
}

/** Under fake timers: runs the timers due within `ms` and what they start, inside act. */
export const passTime = (ms = 0) =>
  act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });
