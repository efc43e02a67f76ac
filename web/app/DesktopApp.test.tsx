// The frame's first reads go out with the person's record as soon as someone is chosen at the
// sign-in, and the sign-in screen gives way once they are in. One stand-in host for the file: the page listens to the
// host's pushes once.
import { render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';

import { dropReadsAhead } from '../store';
import { installHost, passTime, StandInHost } from '../store/standInHost';
import { DesktopApp } from './DesktopApp';

const host = new StandInHost({
  boot: () => ({ practiceExists: true, hasOwner: true, user: null, practiceName: 'Consultorio', demo: false }),
  signInCandidates: () => [{ id: 'u1', fullName: 'Marta Recepción', role: 'SECRETARIA', dueno: false }],
  'store.get': () => ({ id: 'local', path: 'orgs/local', exists: true, data: { name: 'Consultorio' } }),
});
let root: HTMLElement;
const flush = () => passTime(0);
const wait = passTime;

beforeAll(async () => {
  installHost(host);
  // the agenda's rules, which the page has loaded by the time a PIN is typed
  await import('../appointments/agendaDay');
});
beforeEach(() => {
  vi.useFakeTimers();
  host.calls = [];
  root = document.createElement('div');
  document.body.appendChild(root);
});
afterEach(() => {
  act(() => render(null, root));
  // what a test read ahead and left untaken is not the next test's
  dropReadsAhead();
  root.remove();
  vi.useRealTimers();
});

const watched = () =>
  host.named('store.watch').map((call) => call.args.target.path ?? call.args.target.spec.collection);
const userOf = (uid: string) => ({
  uid,
  email: '',
  displayName: 'Marta Recepción',
  claims: { orgId: 'local', role: 'SECRETARIA' },
});

describe('signing in', () => {
  it("reads the frame's first screen when the person is chosen, and draws the frame once it is in", async () => {
    render(<DesktopApp />, root);
    await flush();
    // the practice's only person is chosen at once, and what their frame shows is asked for
    expect(root.querySelector('.desk-card')).not.toBeNull();
    const member = 'orgs/local/members/u1';
    expect(watched()).toEqual([
      member,
      'orgs/local',
      'orgs/local/professionals',
      'orgs/local/insurers',
      'orgs/local/appointments',
    ]);

    // signed in before the answers: nothing is asked again, and the sign-in stays until they are in
    host.push({ type: 'user', user: userOf('u1') });
    await flush();
    expect(watched()).toHaveLength(5);
    expect(root.querySelector('.desk-card')).not.toBeNull();

    host.deliverDoc(member, { role: 'SECRETARIA', displayName: 'Marta Recepción' });
    host.deliverDoc('orgs/local', { name: 'Consultorio' });
    for (const collection of ['orgs/local/professionals', 'orgs/local/insurers', 'orgs/local/appointments']) {
      host.deliver(collection, []);
    }
    await flush();
    expect(root.querySelector('.desk-card')).toBeNull();
    // the frame's own reading of the record took over the one read ahead
    expect(watched().filter((path) => path === member)).toHaveLength(1);
    expect(host.named('store.unwatch')).toEqual([]);
  });

  it.each([
    {
      who: "a professional's own column",
      record: { role: 'MEDICO', professionalId: 'p-ana' },
      practice: { name: 'Consultorio' },
      column: 'p-ana',
    },
    {
      who: 'the first column of a practice working alone',
      record: { role: 'SECRETARIA' },
      practice: { name: 'Consultorio', settings: { soloProfesional: true } },
      column: 'p-alvarez',
    },
  ])('reads $who too, once the record and the practice say whose it is', async ({ record, practice, column }) => {
    render(<DesktopApp />, root);
    await flush();
    expect(watched()).toHaveLength(5);
    host.deliverDoc('orgs/local/members/u1', record);
    host.deliverDoc('orgs/local', practice);
    host.deliver('orgs/local/professionals', [
      { id: 'p-zapata', lastName: 'Zapata', active: true },
      { id: 'p-alvarez', lastName: 'Álvarez', active: true },
    ]);
    for (const collection of ['orgs/local/insurers', 'orgs/local/appointments']) host.deliver(collection, []);
    await flush();
    const days = host
      .named('store.watch')
      .filter((call) => call.args.target.spec?.collection === 'orgs/local/appointments');
    // the whole practice's day, then the one column's
    expect(days.map((call) => call.args.target.spec.filters)).toEqual([
      [{ field: 'localDate', op: '==', value: expect.any(String) }],
      [
        { field: 'localDate', op: '==', value: expect.any(String) },
        { field: 'professionalId', op: '==', value: column },
      ],
    ]);
  });

  it('drops what was read for the one chosen when another signs in, and reads for the one who did', async () => {
    render(<DesktopApp />, root);
    await flush();
    const forChosen = host.named('store.watch').map((call) => call.args.id);
    expect(forChosen).toHaveLength(5);
    host.push({ type: 'user', user: userOf('u2') });
    expect(host.named('store.unwatch').map((call) => call.args.id)).toEqual(forChosen);
    expect(watched().slice(5)).toEqual([
      'orgs/local/members/u2',
      'orgs/local',
      'orgs/local/professionals',
      'orgs/local/insurers',
      'orgs/local/appointments',
    ]);
  });

  it('draws the frame after a second even when the reads have not come', async () => {
    render(<DesktopApp />, root);
    await flush();
    host.push({ type: 'user', user: userOf('u2') });
    await wait(999);
    expect(root.querySelector('.desk-card')).not.toBeNull();
    await wait(1);
    expect(root.querySelector('.desk-card')).toBeNull();
  });
});

describe('a session closed for being idle', () => {
  // Signs u1 in and answers the frame's first reads.
  async function signedIn() {
    render(<DesktopApp />, root);
    await flush();
    host.push({ type: 'user', user: userOf('u1') });
    host.deliverDoc('orgs/local/members/u1', { role: 'SECRETARIA', displayName: 'Marta Recepción' });
    host.deliverDoc('orgs/local', { name: 'Consultorio' });
    for (const collection of ['orgs/local/professionals', 'orgs/local/insurers', 'orgs/local/appointments']) {
      host.deliver(collection, []);
    }
    await flush();
    await flush();
    const frame = root.querySelector('.frame-keep')?.firstElementChild;
    expect(frame).toBeTruthy();
    expect(root.querySelector('.desk-card')).toBeNull();
    return frame!;
  }

  it('puts the frame away, as it was, for the same person to find', async () => {
    const frame = await signedIn();
    host.push({ type: 'user', user: null, idle: true });
    await flush();
    expect(root.querySelector('.desk-card')).not.toBeNull();
    expect(root.querySelector('.frame-keep')?.hasAttribute('data-put-away')).toBe(true);
    expect(frame.isConnected).toBe(true);

    host.push({ type: 'user', user: userOf('u1') });
    await wait(1000);
    expect(root.querySelector('.desk-card')).toBeNull();
    expect(root.querySelector('.frame-keep')?.hasAttribute('data-put-away')).toBe(false);
    expect(root.querySelector('.frame-keep')?.firstElementChild).toBe(frame);
  });

  it('drops it when another person signs in', async () => {
    const frame = await signedIn();
    host.push({ type: 'user', user: null, idle: true });
    await flush();
    host.push({ type: 'user', user: userOf('u2') });
    await wait(1000);
    expect(frame.isConnected).toBe(false);
    expect(root.querySelector('[data-put-away]')).toBeNull();
  });

  it('keeps nothing of an ordinary sign-out', async () => {
    const frame = await signedIn();
    host.push({ type: 'user', user: null });
    await flush();
    expect(frame.isConnected).toBe(false);
    expect(root.querySelector('.desk-card')).not.toBeNull();
  });
});
