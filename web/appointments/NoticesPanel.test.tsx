// The notices block follows the appointment as it is now: after a status change the links of the
// notice asked for before stay off until the core answers for the new status. A notice is
// marked only after the system opened it, once per press.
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
  notes: [],
  closed: null,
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
  const links = () =>
    [...root.querySelectorAll<HTMLButtonElement>('.notice-links button')].map((b) => b.getAttribute('aria-disabled') === 'true');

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

test('a notice the system did not open marks nothing and says so; a press sends once', async () => {
  root = document.createElement('div');
  document.body.appendChild(root);
  host.calls = [];
  const appointment: Appointment = { id: 'a2', status: 'RESERVADO', patientDni: '30111222', patientPhone: '+5491122223333' };
  act(() => render(<NoticesPanel appointment={appointment} practice={null} professional={undefined} />, root));
  host.named('appointmentNotice').at(-1)!.resolve(notice('CONFIRMACION'));
  await flush();
  const whatsapp = () => root.querySelector<HTMLButtonElement>('.notice-links button')!;

  act(() => whatsapp().click());
  act(() => whatsapp().click()); // a second press while the first is on its way
  expect(host.named('open_external')).toHaveLength(1);
  expect(root.querySelector('.reason-text')?.textContent).toBe('Abriendo el aviso…');
  host.named('open_external')[0]!.reject(new Error('Esta computadora no pudo abrir el enlace.'));
  await flush();
  expect(host.named('markNoticeSent')).toHaveLength(0);
  expect(root.querySelector('.notice-failure')?.textContent).toBe(
    'Esta computadora no pudo abrir el enlace. No quedó marcado como enviado.',
  );

  act(() => whatsapp().click());
  host.named('open_external')[1]!.resolve(null);
  await flush();
  expect(host.named('markNoticeSent').map((call) => call.args)).toEqual([
    { appointmentId: 'a2', kind: 'CONFIRMACION', channel: 'WHATSAPP' },
  ]);
  expect(root.querySelector('.notice-failure')).toBeNull();
});
