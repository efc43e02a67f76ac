// The notices block follows the appointment as it is now: after a status change the links of the
// notice asked for before stay off until the core answers for the new status.
import { render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeAll, expect, test } from 'vitest';

import { installHost, StandInHost } from '../store/standInHost';
import { NoticesPanel } from './NoticesPanel';
import type { Appointment } from './records';

const host = new StandInHost();
let root: HTMLElement;

beforeAll(() => {
  installHost(host);
});
afterEach(() => {
  act(() => render(null, root));
  root.remove();
});

const notice = (kind: string) => ({
  kind,
  subject: kind,
  text: kind,
  links: { whatsapp: `https://wa.me/5491122223333?text=${kind}`, sms: `sms:+5491122223333?body=${kind}` },
  sent: [],
});

async function flush() {
  await act(async () => {
    await new Promise((done) => setTimeout(done, 0));
  });
}

test('a status change turns the links off until the notice for the new status arrives', async () => {
  root = document.createElement('div');
  document.body.appendChild(root);
  const appointment: Appointment = { id: 'a1', status: 'RESERVADO', patientDni: '30111222', patientPhone: '+5491122223333' };
  const draw = (status: string) =>
    act(() => render(<NoticesPanel appointment={{ ...appointment, status }} practice={null} professional={undefined} />, root));
  const links = () => [...root.querySelectorAll<HTMLButtonElement>('.notice-links button')].map((b) => b.disabled);

  draw('RESERVADO');
  expect(links()).toEqual([true, true]);
  host.named('appointmentNotice').at(-1)!.resolve(notice('CONFIRMACION'));
  await flush();
  expect(links()).toEqual([false, false]);

  draw('CANCELADO_PACIENTE');
  expect(links()).toEqual([true, true]);
  expect(root.querySelector('.notices')?.getAttribute('data-notice')).toBeNull();
  host.named('appointmentNotice').at(-1)!.resolve(notice('CANCELACION'));
  await flush();
  expect(links()).toEqual([false, false]);
  expect(root.querySelector('.notices')?.getAttribute('data-notice')).toBe('CANCELACION');
});
