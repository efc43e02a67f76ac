import { render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeEach, expect, test } from 'vitest';

import { Modal } from './Modal';
import { usePromptDialog, type PromptDialogHandle } from './PromptDialog';

let root: HTMLElement;
let handle: PromptDialogHandle;

function Screen() {
  handle = usePromptDialog();
  return handle.dialog;
}

beforeEach(() => {
  root = document.createElement('div');
  document.body.appendChild(root);
  act(() => render(<Screen />, root));
});

afterEach(() => {
  act(() => render(null, root));
  root.remove();
});

const QUESTION = { title: 'Cancelar turno', text: '¿Cancelar el turno de Pérez, María? Motivo (opcional):', ok: 'Cancelar turno', dismiss: 'Volver' };

function ask() {
  let answer: Promise<string | null> = Promise.resolve(null);
  act(() => {
    answer = handle.ask(QUESTION);
  });
  return answer;
}

const input = () => root.querySelector('input') as HTMLInputElement;
const button = (label: string) =>
  [...root.querySelectorAll('button')].find((b) => b.textContent === label) as HTMLButtonElement;

test('the line has the focus; Enter answers what was typed', async () => {
  const answer = ask();
  expect(root.textContent).toContain(QUESTION.text);
  expect(document.activeElement).toBe(input());
  act(() => {
    input().value = 'Se mudó';
    input().dispatchEvent(new Event('input', { bubbles: true }));
  });
  act(() => {
    root.querySelector('form')!.dispatchEvent(new Event('submit', { bubbles: true, cancelable: true }));
  });
  expect(await answer).toBe('Se mudó');
  expect(root.querySelector('.modal')).toBeNull();
});

test.each([
  ['the dismissing button', () => button('Volver').click()],
  ['Escape', () => window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' }))],
  ['the close button', () => (root.querySelector('[aria-label="Cerrar"]') as HTMLButtonElement).click()],
])('%s answers null', async (_, close) => {
  const answer = ask();
  act(close);
  expect(await answer).toBeNull();
  expect(root.querySelector('.modal')).toBeNull();
});

test('accepting an empty line answers an empty text, not null', async () => {
  const answer = ask();
  act(() => button('Cancelar turno').click());
  expect(await answer).toBe('');
});

test('a modal told not to close on Escape stays', () => {
  let closed = 0;
  act(() =>
    render(
      <Modal title="Nuevo turno" escapeCloses={false} onClose={() => (closed += 1)}>
        <p>cuerpo</p>
      </Modal>,
      root,
    ),
  );
  act(() => {
    window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' }));
  });
  expect(closed).toBe(0);
  act(() => (root.querySelector('[aria-label="Cerrar"]') as HTMLButtonElement).click());
  expect(closed).toBe(1);
});

function askWithChoice() {
  let answer: Promise<{ text: string; choice: string } | null> = Promise.resolve(null);
  act(() => {
    answer = handle.askWithChoice({ ...QUESTION, choices: ['Avisó el paciente', 'Lo cancela el consultorio'], danger: true });
  });
  return answer;
}

function type(text: string) {
  act(() => {
    input().value = text;
    input().dispatchEvent(new Event('input', { bubbles: true }));
  });
}

test('a typed reason is not thrown away by a press outside without asking', async () => {
  let settled = false;
  const answer = ask().then((reply) => {
    settled = true;
    return reply;
  });
  type('Se mudó');
  act(() => {
    root.querySelector('.modal-backdrop')!.dispatchEvent(new MouseEvent('mousedown', { bubbles: true }));
  });
  await Promise.resolve();
  expect(root.textContent).toContain('¿Cerrar sin guardar lo que escribiste?');
  act(() => button('Cancelar').click()); // keep typing
  await new Promise((done) => setTimeout(done, 0));
  expect(settled).toBe(false);
  expect(input().value).toBe('Se mudó');
  act(() => {
    root.querySelector('.modal-backdrop')!.dispatchEvent(new MouseEvent('mousedown', { bubbles: true }));
  });
  await Promise.resolve();
  act(() => button('Cerrar').click());
  expect(await answer).toBeNull();
});

test('without a choice the button and Enter say what is missing', async () => {
  const answer = askWithChoice();
  const ok = button('Cancelar turno');
  expect(ok.getAttribute('aria-disabled')).toBe('true');
  act(() => ok.click());
  expect(root.querySelector('.reason-text')?.textContent).toBe(
    'Elegí una de las opciones: Avisó el paciente o Lo cancela el consultorio.',
  );
  act(() => {
    root.querySelector('form')!.dispatchEvent(new Event('submit', { bubbles: true, cancelable: true }));
  });
  expect(root.querySelector('.prompt-missing')?.textContent).toBe(
    'Elegí una de las opciones: Avisó el paciente o Lo cancela el consultorio.',
  );
  act(() => (root.querySelectorAll('input[type=radio]')[1] as HTMLInputElement).click());
  expect(root.querySelector('.prompt-missing')).toBeNull();
  act(() => button('Cancelar turno').click());
  expect(await answer).toEqual({ text: '', choice: 'Lo cancela el consultorio' });
});
