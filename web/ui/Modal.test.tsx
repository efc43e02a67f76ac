// The dialog frame's keyboard: Tab and Shift+Tab wrap inside the topmost dialog, a dialog that
// nothing inside focused takes the focus itself, and closing gives the focus back to its opener.
import { render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeEach, expect, test } from 'vitest';

import { Modal } from './Modal';

let root: HTMLElement;
let opener: HTMLButtonElement;
beforeEach(() => {
  opener = document.createElement('button');
  opener.textContent = 'Abrir';
  root = document.createElement('div');
  document.body.append(opener, root);
  opener.focus();
});
afterEach(() => {
  act(() => render(null, root));
  root.remove();
  opener.remove();
});

function tab(shiftKey = false): boolean {
  const event = new KeyboardEvent('keydown', { key: 'Tab', shiftKey, bubbles: true, cancelable: true });
  act(() => {
    document.activeElement!.dispatchEvent(event);
  });
  return event.defaultPrevented;
}

const named = (label: string) =>
  [...document.querySelectorAll('button, input')].find((b) => (b.getAttribute('aria-label') ?? b.textContent) === label) as HTMLElement;

test('Tab wraps inside the dialog and the focus goes back to the opener when it closes', () => {
  act(() =>
    render(
      <Modal title="Editar" onClose={() => undefined} footer={<button type="button">Guardar</button>}>
        <input aria-label="Nombre" />
      </Modal>,
      root,
    ),
  );
  const dialog = root.querySelector('[role="dialog"]') as HTMLElement;
  expect(document.activeElement).toBe(dialog);
  named('Guardar').focus();
  expect(tab()).toBe(true);
  expect(document.activeElement).toBe(named('Cerrar'));
  expect(tab(true)).toBe(true);
  expect(document.activeElement).toBe(named('Guardar'));
  // inside, Tab is the browser's own
  named('Cerrar').focus();
  expect(tab()).toBe(false);

  act(() => render(null, root));
  expect(document.activeElement).toBe(opener);
});

test('over another dialog only the top one wraps, and closing it gives the focus back inside the one below', () => {
  const view = (top: boolean) => (
    <>
      <Modal title="Editor" onClose={() => undefined} footer={<button type="button">Guardar</button>} />
      {top && <Modal title="¿Seguro?" onClose={() => undefined} footer={<button type="button">Sí</button>} />}
    </>
  );
  act(() => render(view(false), root));
  named('Guardar').focus();
  act(() => render(view(true), root));
  named('Sí').focus();
  expect(tab()).toBe(true);
  const dialogs = root.querySelectorAll('[role="dialog"]');
  expect(dialogs[1]!.contains(document.activeElement)).toBe(true);
  act(() => render(view(false), root));
  expect(document.activeElement).toBe(named('Guardar'));
});

test('Escape closes the dialog from the moment it is shown, before the window paints it', () => {
  let closed = 0;
  // No act: the drawing is done, the effects that wait for the paint are not.
  render(
    <Modal title="Me olvidé el PIN" onClose={() => (closed += 1)}>
      <p>Pedile al dueño un PIN nuevo.</p>
    </Modal>,
    root,
  );
  window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true, cancelable: true }));
  expect(closed).toBe(1);
});
