import { render } from 'preact';
import { act } from 'preact/test-utils';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, test } from 'vitest';

import type { LiveCollection } from '../store';
import { installHost, removeHost, StandInHost, type HostCall } from '../store/standInHost';
import { slotDates, slotFor, useDayAppointments } from './dayAppointments';
import { addDays } from '../ui/practiceTime';
import { APPOINTMENTS, type Appointment } from './records';

test.each(['2026-03-02', '2026-12-31', '1969-12-31', '2024-02-28'])(
  'from %s, one day forward or back keeps two bindings and finds the new day already watched',
  (date) => {
    const before = slotDates(date);
    expect([...before].sort()).toEqual([addDays(date, -1), date, addDays(date, 1)]);
    expect(before[slotFor(date)]).toBe(date);
    for (const step of [1, -1]) {
      const next = addDays(date, step);
      const after = slotDates(next);
      expect(after[slotFor(next)]).toBe(next);
      expect(before[slotFor(next)]).toBe(next);
      expect(after.filter((day, slot) => before[slot] === day)).toHaveLength(2);
    }
  },
);

describe('the three bindings of the agenda', () => {
  const host = new StandInHost({}, 'null');
  let mount: HTMLElement;
  const shown: LiveCollection<Appointment>[] = [];
  function Probe({ date, enabled = true }: { date: string; enabled?: boolean }) {
    shown.push(useDayAppointments(date, null, enabled));
    return null;
  }
  const show = (date: string, enabled = true) => act(() => render(<Probe date={date} enabled={enabled} />, mount));
  const watchedDay = (call: HostCall) => call.args.target.spec.filters[0].value as string;
  const watchedDays = () => host.named('store.watch').map(watchedDay);
  const ended = () => host.named('store.unwatch').map((call) => call.args.id as number);
  // Delivers to the live watch of `day` one appointment named after it.
  const deliver = (day: string) => {
    const call = host.named('store.watch').filter((each) => watchedDay(each) === day).at(-1)!;
    const id = `t-${day}`;
    const docs = [{ id, path: `${APPOINTMENTS}/${id}`, exists: true, data: { localDate: day } }];
    host.push({ type: 'watch', id: call.args.id, snapshot: { docs } });
  };
  const D = '2026-03-10';

  beforeAll(() => installHost(host));
  afterAll(() => removeHost());
  beforeEach(() => {
    host.calls = [];
    shown.length = 0;
    mount = document.createElement('div');
  });
  afterEach(() => act(() => render(null, mount)));

  test('the shown day is asked for alone; its neighbours once it has arrived', () => {
    show(D);
    expect(watchedDays()).toEqual([D]);
    expect(shown.at(-1)!.loading).toBe(true);
    deliver(D);
    expect(shown.at(-1)).toMatchObject({ loading: false, data: [{ id: `t-${D}` }] });
    expect(watchedDays().sort()).toEqual([addDays(D, -1), D, addDays(D, 1)]);
  });

  test('a day forward is drawn from the rows already there and asks only for the new neighbour', () => {
    show(D);
    deliver(D);
    deliver(addDays(D, 1));
    const before = host.named('store.watch').length;
    show(addDays(D, 1));
    expect(shown.at(-1)).toMatchObject({ loading: false, data: [{ id: `t-${addDays(D, 1)}` }] });
    expect(watchedDays().slice(before)).toEqual([addDays(D, 2)]);
    const dayBefore = host.named('store.watch').find((call) => watchedDay(call) === addDays(D, -1))!;
    expect(ended()).toEqual([dayBefore.args.id]);
  });

  test('a day far away reads as loading, keeps no stale neighbour and asks for its own once it arrives', () => {
    show(D);
    deliver(D);
    const before = host.named('store.watch').length;
    const far = addDays(D, -364);
    show(far);
    expect(shown.at(-1)!.loading).toBe(true);
    expect(watchedDays().slice(before)).toEqual([far]);
    expect(ended()).toHaveLength(3);
    deliver(far);
    expect(shown.at(-1)).toMatchObject({ loading: false, data: [{ id: `t-${far}` }] });
    expect(watchedDays().slice(before).sort()).toEqual([addDays(far, -1), far, addDays(far, 1)]);
  });

  test('disabled, it watches nothing', () => {
    show(D, false);
    expect(watchedDays()).toEqual([]);
  });
});
