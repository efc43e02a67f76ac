// The frame's hold on a running tour: a tour over the frame's screens ends when the frame gives
// way to the suspended-access screen.
import { render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeAll, expect, test } from 'vitest';

import { startTour, tourRunning } from '../help/tourEngine';
import { installHost, StandInHost } from '../store/standInHost';
import { MainFrame } from './MainFrame';

const host = new StandInHost();
let root: HTMLElement;

beforeAll(() => {
  installHost(host);
});
afterEach(() => {
  act(() => render(null, root));
  root.remove();
});

test('a running tour ends when the practice is suspended and the frame goes', () => {
  root = document.createElement('div');
  document.body.appendChild(root);
  const base = {
    user: { uid: 'u1', email: '', displayName: 'Sofía', claims: { orgId: 'local', role: 'SECRETARIA' as const } },
    orgId: 'local',
    role: 'SECRETARIA' as const,
  };
  act(() => render(<MainFrame base={base} />, root));
  host.deliverDoc('orgs/local', { name: 'Consultorio', active: true });
  expect(root.querySelector('.frame')).not.toBeNull();
  startTour([{ title: 'Paso' }, { title: 'Otro' }]);
  expect(tourRunning()).toBe(true);
  host.deliverDoc('orgs/local', { name: 'Consultorio', active: false });
  expect(root.textContent).toContain('El acceso está suspendido');
  expect(tourRunning()).toBe(false);
});
