// After the PIN: the frame's first reads go out with the person's record, and the sign-in
// screen gives way once they are in. One stand-in host for the file: the page listens to the
// host's pushes once.
import { render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';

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

beforeAll(() => {
  installHost(host);
});
beforeEach(() => {
  vi.useFakeTimers();
  host.calls = [];
  root = document.createElement('div');
  document.body.appendChild(root);
});
afterEach(() => {
  act(() => render(null, root));
  root.remove();
  vi.useRealTimers();
});

describe('signing in', () => {
  it("reads the frame's first screen with the person's record, and draws the frame once it is in", async () => {
    render(<DesktopApp />, root);
    await flush();
    expect(root.querySelector('.desk-card')).not.toBeNull();
    host.calls = [];
    const claims = { orgId: 'local', role: 'SECRETARIA' };
    const user = { uid: 'u1', email: '', displayName: 'Marta Recepción', claims };
    host.push({ type: 'user', user });
    const member = 'orgs/local/members/u1';
    const watched = () =>
      host.named('store.watch').map((call) => call.args.target.path ?? call.args.target.spec.collection);
    expect(watched()).toEqual([
      member,
      'orgs/local',
      'orgs/local/professionals',
      'orgs/local/insurers',
      'orgs/local/appointments',
    ]);
    // the sign-in screen stays until the reads are in
    await flush();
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
  });

  it('draws the frame after a second even when the reads have not come', async () => {
    render(<DesktopApp />, root);
    await flush();
    const claims = { orgId: 'local', role: 'SECRETARIA' };
    host.push({ type: 'user', user: { uid: 'u2', email: '', displayName: 'Marta', claims } });
    await wait(999);
    expect(root.querySelector('.desk-card')).not.toBeNull();
    await wait(1);
    expect(root.querySelector('.desk-card')).toBeNull();
  });
});
