// "Usuarios" keeps one busy mark per action: the add form and each row wait for their own write
// only, so neither "Agregar" nor a row's buttons come back while their write still runs, and the
// PIN dialog's "Guardar" sends the new PIN once.
import { render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeAll, beforeEach, expect, test } from 'vitest';

import { installHost, StandInHost } from '../store/standInHost';
import { UsersScreen } from './UsersScreen';

const host = new StandInHost();
let root: HTMLElement;

beforeAll(() => {
  installHost(host);
});
beforeEach(async () => {
  host.calls = [];
  root = document.createElement('div');
  document.body.appendChild(root);
  act(() => render(<UsersScreen orgId="local" uid="ana" />, root));
  await flush();
  host.deliver('orgs/local/professionals', []);
  host.deliver('orgs/local/members', [
    { id: 'ana', fullName: 'Ana Díaz', role: 'ADMIN', active: true, dueno: true },
    { id: 'beto', fullName: 'Beto Paz', role: 'SECRETARIA', active: false },
    { id: 'carla', fullName: 'Carla Ruiz', role: 'SECRETARIA', active: false },
  ]);
});
afterEach(() => {
  act(() => render(null, root));
  root.remove();
});

const flush = () => act(async () => new Promise((done) => setTimeout(done, 0)));
const locked = (control: Element) =>
  (control as HTMLButtonElement).disabled || control.closest('fieldset[disabled]') !== null;
const rowButton = (name: string, label: string) => {
  const row = [...root.querySelectorAll('tr')].find((candidate) => candidate.textContent?.includes(name))!;
  return [...row.querySelectorAll('button')].find((button) => button.textContent === label)!;
};
const addForm = () => root.querySelector('form')!;
const dialogForm = () => root.querySelector('[role="dialog"] form') as HTMLFormElement;

function type(input: HTMLInputElement, text: string) {
  act(() => {
    input.value = text;
    input.dispatchEvent(new Event('input', { bubbles: true }));
  });
}

// As a browser does: a disabled submitting button sends nothing.
function pressSubmit(form: HTMLFormElement) {
  if (locked(form.querySelector('button[type="submit"]')!)) return;
  act(() => {
    form.dispatchEvent(new Event('submit', { bubbles: true, cancelable: true }));
  });
}

const press = (button: HTMLButtonElement) => act(() => button.click());

test('"Agregar" stays busy while its own write runs, whatever a row does meanwhile', async () => {
  type(addForm().querySelector('input[type="text"]') as HTMLInputElement, 'Dora Gil');
  type(addForm().querySelector('.pin-input') as HTMLInputElement, '1234');
  pressSubmit(addForm());
  press(rowButton('Beto', 'Reactivar'));
  await act(async () => host.named('updateMember')[0]!.resolve({}));
  await flush();

  const add = addForm().querySelector('button[type="submit"]')!;
  expect(add.textContent).toBe('Guardando…');
  expect([...addForm().querySelectorAll('input, select')].every(locked)).toBe(true);
  expect(locked(add)).toBe(true);
  pressSubmit(addForm());
  expect(host.named('inviteMember')).toHaveLength(1);
});

test('a row stays busy until its own write is answered, not another row\'s', async () => {
  press(rowButton('Beto', 'Reactivar'));
  press(rowButton('Carla', 'Reactivar'));
  expect(host.named('updateMember').map((call) => call.args.uid)).toEqual(['beto', 'carla']);
  expect(locked(rowButton('Beto', 'Reactivar'))).toBe(true);

  await act(async () => host.named('updateMember')[1]!.resolve({}));
  await flush();
  expect(locked(rowButton('Beto', 'Reactivar'))).toBe(true);
  expect(locked(rowButton('Carla', 'Reactivar'))).toBe(false);

  await act(async () => host.named('updateMember')[0]!.resolve({}));
  await flush();
  expect(locked(rowButton('Beto', 'Reactivar'))).toBe(false);
});

test('the PIN dialog sends the new PIN once and says it is saving', async () => {
  press(rowButton('Ana', 'PIN'));
  type(dialogForm().querySelector('.pin-input') as HTMLInputElement, '4321');
  pressSubmit(dialogForm());
  pressSubmit(dialogForm());
  expect(host.named('updateMember').map((call) => call.args)).toEqual([{ uid: 'ana', pin: '4321' }]);
  const save = dialogForm().querySelector('button[type="submit"]')!;
  expect(save.textContent).toBe('Guardando…');

  await act(async () => host.named('updateMember')[0]!.resolve({}));
  await flush();
  expect(root.querySelector('[role="dialog"]')).toBeNull();
});

test('a locked person shows so in their row, and "Desbloquear" lifts the lock and asks again', async () => {
  const asked = host.named('memberLocks');
  expect(asked.length).toBeGreaterThan(0);
  await act(async () => asked[asked.length - 1]!.resolve([{ uid: 'ana', secondsLeft: 95, wrongPins: 0, locks: 2 }]));
  await flush();
  const row = [...root.querySelectorAll('tr')].find((candidate) => candidate.textContent?.includes('Ana'))!;
  expect(row.querySelector('.lock-state.locked')?.textContent).toBe('Bloqueado por PIN incorrectos: quedan 2 minutos');

  press(rowButton('Ana', 'Desbloquear'));
  expect(host.named('unlockMember').map((call) => call.args)).toEqual([{ uid: 'ana' }]);
  const before = host.named('memberLocks').length;
  await act(async () => host.named('unlockMember')[0]!.resolve(null));
  await flush();
  expect(host.named('memberLocks').length).toBe(before + 1);
});
