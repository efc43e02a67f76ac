// The start to the sign-in screen: each call is made in the drawing that needs it, never a frame
// later (a starting window's frames are slow, and each wait showed in the start's time).
import { render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeEach, expect, test, vi } from 'vitest';

import { installHost, removeHost, StandInHost } from '../store/standInHost';
import { DesktopApp } from './DesktopApp';

let root: HTMLElement;

// Runs what waits on promises only: no timer and no frame.
async function promisesOnly() {
  for (let round = 0; round < 20; round += 1) await Promise.resolve();
}

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'setInterval', 'clearInterval', 'requestAnimationFrame', 'requestIdleCallback'] });
  root = document.createElement('div');
  document.body.appendChild(root);
});

afterEach(() => {
  act(() => render(null, root));
  root.remove();
  removeHost();
  vi.useRealTimers();
});

test('the boot and the sign-in screen\'s people are asked for together, without waiting for a frame', async () => {
  const host = installHost(
    new StandInHost({
      boot: () => ({ practiceExists: true, hasOwner: true, user: null, practiceName: 'Consultorio', demo: false }),
      signInCandidates: () => [{ id: 'u1', fullName: 'Marta Recepción', role: 'SECRETARIA', dueno: false }],
      'store.get': () => ({ id: 'local', path: 'orgs/local', exists: true, data: { name: 'Consultorio' } }),
    }),
  );
  render(<DesktopApp />, root);
  expect(host.names().slice(0, 2)).toEqual(['boot', 'signInCandidates']);
  await promisesOnly();
  expect(root.textContent).toContain('Marta');
  // the screen took what was read with the boot instead of asking again
  expect(host.named('signInCandidates')).toHaveLength(1);
});
