// The insurers and types screens edit the same way: while "Guardar" writes, the form stays open
// and read-only and says so, nothing else can replace it, and the outcome is always told, also
// when the person left the screen before the answer came.
import type { ComponentType } from 'preact';
import { render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeAll, beforeEach, describe, expect, test } from 'vitest';

import { installHost, StandInHost } from '../store/standInHost';
import type { AdminScreenProps } from '../ui/adminScreen';
import { TOAST_EVENT } from '../ui/toast';
import { AppointmentTypesScreen } from './AppointmentTypesScreen';
import { InsurersScreen } from './InsurersScreen';

const host = new StandInHost();
let root: HTMLElement;
let toasts: string[];
const onToast = (event: Event) => toasts.push((event as CustomEvent<string>).detail);

beforeAll(() => {
  installHost(host);
});
beforeEach(() => {
  host.calls = [];
  toasts = [];
  window.addEventListener(TOAST_EVENT, onToast);
  root = document.createElement('div');
  document.body.appendChild(root);
});
afterEach(() => {
  act(() => render(null, root));
  root.remove();
  window.removeEventListener(TOAST_EVENT, onToast);
});

interface Screen {
  name: string;
  Screen: ComponentType<AdminScreenProps>;
  collection: string;
  stored: { id: string; [field: string]: unknown };
  newButton: string;
  command: string;
}

const SCREENS: Screen[] = [
  {
    name: 'insurers',
    Screen: InsurersScreen,
    collection: 'orgs/local/insurers',
    stored: { id: 'osde', name: 'OSDE', plans: ['210'], requiresAuthorization: false, active: true },
    newButton: '+ Nueva',
    command: 'saveInsurer',
  },
  {
    name: 'types',
    Screen: AppointmentTypesScreen,
    collection: 'orgs/local/appointmentTypes',
    stored: { id: 'consulta', name: 'Consulta', durationMin: 20, onlineBookable: true, active: true },
    newButton: '+ Nuevo tipo',
    command: 'saveAppointmentType',
  },
];

const flush = () => act(async () => new Promise((done) => setTimeout(done, 0)));
const button = (label: string) =>
  [...root.querySelectorAll('button')].find((candidate) => candidate.textContent === label) as HTMLButtonElement;
const form = () => root.querySelector('form')!;
const nameInput = () => form().querySelector('input') as HTMLInputElement;

// A control is disabled by its own attribute or by a disabled fieldset around it.
const locked = (control: Element) =>
  (control as HTMLInputElement).disabled || control.closest('fieldset[disabled]') !== null;

// As a browser does: a disabled button does not submit.
function pressSave() {
  if (locked(form().querySelector('button[type="submit"]')!)) return;
  act(() => {
    form().dispatchEvent(new Event('submit', { bubbles: true, cancelable: true }));
  });
}

function type(input: HTMLInputElement, text: string) {
  act(() => {
    input.value = text;
    input.dispatchEvent(new Event('input', { bubbles: true }));
  });
}

async function openWithTyped(screen: Screen, text: string) {
  act(() => render(<screen.Screen orgId="local" uid="u1" />, root));
  await flush();
  host.deliver(screen.collection, [screen.stored]);
  act(() => button(screen.newButton).click());
  type(nameInput(), text);
}

describe.each(SCREENS)('the $name screen', (screen) => {
  test('keeps the form open and read-only while it saves, and keeps what was typed', async () => {
    await openWithTyped(screen, 'Nueva cosa');
    pressSave();
    pressSave();
    expect(host.named(screen.command)).toHaveLength(1);

    const fields = [...form().querySelectorAll('input, select')];
    expect(fields.length).toBeGreaterThan(0);
    expect(fields.every(locked)).toBe(true);
    const save = form().querySelector('button[type="submit"]') as HTMLButtonElement;
    expect(save.textContent).toBe('Guardando…');
    expect(locked(save)).toBe(true);
    expect(locked(button('Cancelar'))).toBe(true);
    // nothing can take the form's place meanwhile
    expect(button(screen.newButton).disabled).toBe(true);
    expect(button('Editar').disabled).toBe(true);

    await act(async () => host.named(screen.command)[0]!.resolve({ messages: ['Falta algo.'] }));
    await flush();
    expect(root.textContent).toContain('Falta algo.');
    expect(nameInput().value).toBe('Nueva cosa');
    expect(locked(nameInput())).toBe(false);
    expect(locked(button('Guardar'))).toBe(false);
  });

  test.each([
    ['a failure', (call: { reject: (error: Error) => void }) => call.reject(new Error('Se cortó la conexión.')), 'Se cortó la conexión.'],
    ['messages to fix', (call: { resolve: (value: unknown) => void }) => call.resolve({ messages: ['El nombre ya existe.'] }), 'El nombre ya existe.'],
  ])('tells %s that arrives after the screen was left', async (_, answer, text) => {
    await openWithTyped(screen, 'Otra');
    pressSave();
    act(() => render(null, root));
    await act(async () => answer(host.named(screen.command)[0]!));
    await flush();
    expect(toasts.some((toast) => toast.includes(text))).toBe(true);
  });
});
