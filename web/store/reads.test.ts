// Reading ahead: a subscription made before the screen that needs it, taken over by that
// screen's watch of the very same target.
import { afterEach, beforeAll, beforeEach, describe, expect, test, vi } from 'vitest';

import { dropReadsAhead, readAhead, watch } from './reads';
import { collection, db, doc, orderBy, query, where } from './refs';
import { installHost, StandInHost } from './standInHost';

const host = new StandInHost();

beforeAll(() => {
  installHost(host);
});
beforeEach(() => {
  host.calls = [];
});
afterEach(() => {
  vi.useRealTimers();
});

const watchIdOf = (path: string) => host.named('store.watch').find((call) => call.args.target.path === path)!.args.id;
const docPush = (id: number, path: string, data: Record<string, unknown>) =>
  host.push({ type: 'watch', id, snapshot: { id: path.split('/').pop(), path, exists: true, data } });
const day = (date: string) =>
  query(collection(db, 'orgs/local/appointments'), where('localDate', '==', date), orderBy('startsAt'));

describe('readAhead', () => {
  test('the watch of a target read ahead takes it over: no second ask, what came before it first', async () => {
    const path = 'orgs/local/members/u-taken';
    readAhead([doc(db, path)]);
    const id = watchIdOf(path);
    docPush(id, path, { role: 'SECRETARIA' });

    const seen: unknown[] = [];
    const errors: string[] = [];
    const stop = watch(
      doc(db, path),
      (snapshot) => seen.push(snapshot.data?.role),
      (error) => errors.push(error.message),
    );
    expect(host.named('store.watch')).toHaveLength(1);
    await Promise.resolve();
    expect(seen).toEqual(['SECRETARIA']);

    docPush(id, path, { role: 'ADMIN' });
    host.push({ type: 'watchError', id, message: 'Sin permiso.' });
    expect(seen).toEqual(['SECRETARIA', 'ADMIN']);
    expect(errors).toEqual(['Sin permiso.']);

    stop();
    expect(host.named('store.unwatch').map((call) => call.args.id)).toEqual([id]);
    docPush(id, path, { role: 'MEDICO' });
    expect(seen).toHaveLength(2);
  });

  test('only the very same query is taken over, and only once', () => {
    readAhead([day('2026-12-14')]);
    expect(host.named('store.watch')).toHaveLength(1);
    watch(day('2026-12-15'), () => undefined);
    expect(host.named('store.watch')).toHaveLength(2);
    watch(day('2026-12-14'), () => undefined);
    expect(host.named('store.watch')).toHaveLength(2);
    watch(day('2026-12-14'), () => undefined);
    expect(host.named('store.watch')).toHaveLength(3);
  });

  test('what nobody takes is dropped after a while, and what fails at once; the screen then asks itself', () => {
    vi.useFakeTimers();
    const untaken = 'orgs/local/members/u-untaken';
    const failing = 'orgs/local/members/u-failing';
    readAhead([doc(db, untaken), doc(db, failing)], 1000);
    const [untakenId, failingId] = [watchIdOf(untaken), watchIdOf(failing)];

    host.push({ type: 'watchError', id: failingId, message: 'Sin permiso.' });
    expect(host.named('store.unwatch').map((call) => call.args.id)).toEqual([failingId]);
    vi.advanceTimersByTime(999);
    expect(host.named('store.unwatch')).toHaveLength(1);
    vi.advanceTimersByTime(1);
    expect(host.named('store.unwatch').map((call) => call.args.id)).toEqual([failingId, untakenId]);

    watch(doc(db, untaken), () => undefined);
    watch(doc(db, failing), () => undefined);
    expect(host.named('store.watch')).toHaveLength(4);
  });

  test('a change of person drops what was read ahead and not taken, so the next screens ask again', async () => {
    const path = 'orgs/local/members/u-before';
    const read = readAhead([doc(db, path)]);
    const id = watchIdOf(path);
    dropReadsAhead();
    await read; // settled: a screen waiting on it goes on
    expect(host.named('store.unwatch').map((call) => call.args.id)).toEqual([id]);
    docPush(id, path, { role: 'ADMIN' });
    const seen: unknown[] = [];
    watch(doc(db, path), (snapshot) => seen.push(snapshot.data?.role));
    expect(host.named('store.watch')).toHaveLength(2);
    await Promise.resolve();
    expect(seen).toEqual([]);
  });

  test('read again for another: not asked twice, it passes to them, keeps longer, survives their sign-in', async () => {
    vi.useFakeTimers();
    const shared = 'orgs/shared';
    const first = 'orgs/local/members/u-first';
    readAhead([doc(db, first), doc(db, shared)], 1000, 'u-first');
    vi.advanceTimersByTime(900);
    const again = readAhead([doc(db, shared)], 1000, 'u-second');
    expect(host.named('store.watch').map((call) => call.args.target.path)).toEqual([first, shared]);
    const sharedId = watchIdOf(shared);
    docPush(sharedId, shared, { name: 'Consultorio' });
    await again;

    // the second person signs in: only what was read for someone else goes
    dropReadsAhead('u-second');
    expect(host.named('store.unwatch').map((call) => call.args.id)).toEqual([watchIdOf(first)]);
    vi.advanceTimersByTime(999); // past the first keep, within the one that started again
    const seen: unknown[] = [];
    watch(doc(db, shared), (snapshot) => seen.push(snapshot.data?.name));
    await Promise.resolve();
    expect(seen).toEqual(['Consultorio']);
    expect(host.named('store.watch')).toHaveLength(2);
  });
});
