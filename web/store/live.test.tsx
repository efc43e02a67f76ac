// The screen bindings' state rules, against a stand-in for the host's bridge.
import { render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeAll, beforeEach, describe, expect, test } from 'vitest';

import { liveCollection, liveDocument, type LiveCollection } from './live';
import { orderBy, where, type QueryClause } from './refs';
import { installHost, StandInHost } from './standInHost';

const host = new StandInHost({}, 'null');
let mount: HTMLElement;

beforeAll(() => {
  installHost(host);
});
beforeEach(() => {
  host.calls = [];
  mount = document.createElement('div');
});
afterEach(() => {
  act(() => render(null, mount));
});

function snapshot(path: string, data: Record<string, unknown> | null) {
  return { id: path.split('/').pop(), path, exists: data !== null, data };
}

describe('liveCollection', () => {
  const states: LiveCollection<Record<string, unknown>>[] = [];
  function Probe(props: { path: string | null; clauses?: QueryClause[]; extra?: unknown[] }) {
    states.push(liveCollection(props.path, props.clauses, props.extra));
    return null;
  }
  const show = (props: Parameters<typeof Probe>[0]) => act(() => render(<Probe {...props} />, mount));
  const current = () => states[states.length - 1]!;
  beforeEach(() => {
    states.length = 0;
  });

  test('with no path it watches nothing and stays loading with an empty list', () => {
    show({ path: null });
    expect(host.calls).toEqual([]);
    expect(current()).toEqual({ data: [], loading: true, error: null });
  });

  test('a delivery gives one row per document, fields and id, in result order', () => {
    show({ path: 'orgs/local/insurers', clauses: [orderBy('name')] });
    const { id, target } = host.lastWatch();
    expect(target.spec).toEqual({
      collection: 'orgs/local/insurers',
      filters: [],
      orders: [{ field: 'name', dir: 'asc' }],
    });
    host.push({ type: 'watch', id: id + 1000, snapshot: { docs: [] } });
    expect(current().loading).toBe(true);
    host.push({
      type: 'watch',
      id,
      snapshot: {
        docs: [
          snapshot('orgs/local/insurers/b', { name: 'IOMA', id: 'otro' }),
          snapshot('orgs/local/insurers/a', { name: 'OSDE' }),
        ],
      },
    });
    expect(current()).toEqual({
      data: [
        { name: 'IOMA', id: 'b' },
        { name: 'OSDE', id: 'a' },
      ],
      loading: false,
      error: null,
    });
  });

  test('a new path ends the old subscription and keeps the old rows until the first delivery', () => {
    show({ path: 'orgs/local/insurers' });
    const first = host.lastWatch().id;
    host.push({ type: 'watch', id: first, snapshot: { docs: [snapshot('orgs/local/insurers/a', { n: 1 })] } });
    show({ path: 'orgs/local/appointmentTypes' });
    const second = host.lastWatch().id;
    expect(second).not.toBe(first);
    expect(host.named('store.unwatch').map((call) => call.args.id)).toEqual([first]);
    expect(current()).toEqual({ data: [{ n: 1, id: 'a' }], loading: true, error: null });
    host.push({ type: 'watch', id: first, snapshot: { docs: [] } });
    expect(current().data).toEqual([{ n: 1, id: 'a' }]);
    host.push({ type: 'watch', id: second, snapshot: { docs: [] } });
    expect(current()).toEqual({ data: [], loading: false, error: null });
  });

  test('it reads as loading from the very drawing that changes its keys, and when watched again for the same keys', () => {
    show({ path: 'orgs/local/appointments', extra: ['2026-03-07'] });
    host.push({ type: 'watch', id: host.lastWatch().id, snapshot: { docs: [] } });
    expect(current().loading).toBe(false);
    const drawn = states.length;
    show({ path: 'orgs/local/appointments', extra: ['2026-03-08'] });
    expect(states[drawn]!.loading).toBe(true);
    host.push({ type: 'watch', id: host.lastWatch().id, snapshot: { docs: [] } });
    expect(current().loading).toBe(false);
    // nothing watched for a while, then the same day again: its rows may have changed meanwhile
    show({ path: null, extra: ['2026-03-08'] });
    show({ path: 'orgs/local/appointments', extra: ['2026-03-08'] });
    expect(current().loading).toBe(true);
    host.push({ type: 'watch', id: host.lastWatch().id, snapshot: { docs: [] } });
    expect(current().loading).toBe(false);
  });

  test('changed clauses alone do not subscribe again; a changed extra key does, with them', () => {
    show({ path: 'orgs/local/appointments', clauses: [where('day', '==', '2026-03-07')], extra: ['a'] });
    show({ path: 'orgs/local/appointments', clauses: [where('day', '==', '2026-03-08')], extra: ['a'] });
    expect(host.named('store.watch')).toHaveLength(1);
    show({ path: 'orgs/local/appointments', clauses: [where('day', '==', '2026-03-08')], extra: ['b'] });
    expect(host.named('store.watch')).toHaveLength(2);
    expect(host.lastWatch().target.spec.filters).toEqual([{ field: 'day', op: '==', value: '2026-03-08' }]);
  });

  test('an error empties the rows and keeps the message', () => {
    show({ path: 'orgs/local/patients' });
    const { id } = host.lastWatch();
    host.push({ type: 'watch', id, snapshot: { docs: [snapshot('orgs/local/patients/1', {})] } });
    host.push({ type: 'watchError', id, message: 'Los datos todavía no están abiertos.' });
    expect(current()).toEqual({ data: [], loading: false, error: 'Los datos todavía no están abiertos.' });
  });

  test('going away ends the subscription; later deliveries change nothing', () => {
    show({ path: 'orgs/local/patients' });
    const { id } = host.lastWatch();
    const rendered = states.length;
    act(() => render(null, mount));
    expect(host.named('store.unwatch').map((call) => call.args.id)).toEqual([id]);
    host.push({ type: 'watch', id, snapshot: { docs: [] } });
    expect(states).toHaveLength(rendered);
  });
});

describe('liveDocument', () => {
  const values: unknown[] = [];
  function Probe(props: { path: string | null }) {
    values.push(liveDocument(props.path));
    return null;
  }
  const show = (path: string | null) => act(() => render(<Probe path={path} />, mount));
  beforeEach(() => {
    values.length = 0;
  });

  test('starts unknown, then holds the fields, or null when missing or failing', () => {
    show('orgs/local');
    expect(values[values.length - 1]).toBeUndefined();
    const { id, target } = host.lastWatch();
    expect(target).toEqual({ path: 'orgs/local' });
    host.push({ type: 'watch', id, snapshot: snapshot('orgs/local', { name: 'Consultorio' }) });
    expect(values[values.length - 1]).toEqual({ name: 'Consultorio' });
    host.push({ type: 'watch', id, snapshot: snapshot('orgs/local', null) });
    expect(values[values.length - 1]).toBeNull();
    host.push({ type: 'watch', id, snapshot: snapshot('orgs/local', { name: 'Otro' }) });
    host.push({ type: 'watchError', id, message: 'falló' });
    expect(values[values.length - 1]).toBeNull();
  });

  test('a new path subscribes again; no path watches nothing and keeps the value', () => {
    show('orgs/local/members/u-1');
    const first = host.lastWatch().id;
    host.push({ type: 'watch', id: first, snapshot: snapshot('orgs/local/members/u-1', { role: 'ADMIN' }) });
    show(null);
    expect(host.named('store.unwatch').map((call) => call.args.id)).toEqual([first]);
    expect(host.named('store.watch')).toHaveLength(1);
    expect(values[values.length - 1]).toEqual({ role: 'ADMIN' });
  });
});
