import { render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';

import type { Role } from '../ui/roles';
import { HelpButton } from './HelpButton';
import { NO_FAQ_MATCH, NO_MANUAL_MATCH } from './HelpPanel';
import { startTour, tourRunning } from './tourEngine';

let root: HTMLElement;

beforeEach(() => {
  root = document.createElement('div');
  document.body.appendChild(root);
});

afterEach(() => {
  act(() => render(null, root));
  root.remove();
});

const button = (label: string) =>
  [...root.querySelectorAll('button')].find((b) => b.textContent?.trim().startsWith(label)) as HTMLButtonElement;
const panel = () => root.querySelector('.help-panel');
const tabLabels = () => [...root.querySelectorAll('.help-tabs button')].map((b) => b.textContent);
const items = () => [...root.querySelectorAll<HTMLDetailsElement>('.help-item')];
const searchField = () => root.querySelector('.help-search') as HTMLInputElement;

function open(role: Role) {
  act(() => render(<HelpButton role={role} />, root));
  act(() => button('❓ Ayuda').click());
}

function type(text: string) {
  act(() => {
    searchField().value = text;
    searchField().dispatchEvent(new Event('input', { bubbles: true }));
  });
}

function press(key: string) {
  act(() => {
    window.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true }));
  });
}

describe('HelpButton', () => {
  it.each<[Role, string[]]>([
    ['ADMIN', ['Preguntas frecuentes (28)', 'Manual (8)']],
    ['SECRETARIA', ['Preguntas frecuentes (19)', 'Manual (6)']],
    ['MEDICO', ['Preguntas frecuentes (14)', 'Manual (6)']],
  ])('opens for %s on the questions with counts %j', (role, labels) => {
    open(role);
    expect(panel()?.getAttribute('role')).toBe('dialog');
    expect(button('❓ Ayuda').getAttribute('aria-expanded')).toBe('true');
    expect(tabLabels()).toEqual(labels);
    expect(root.querySelector('.help-tabs .current')?.textContent).toBe(labels[0]);
    expect(document.activeElement).toBe(searchField());
    expect(items().every((item) => !item.open)).toBe(true);
  });

  it('counts both tabs at every keystroke and opens the answers of a narrow search', () => {
    open('ADMIN');
    type('copia');
    expect(tabLabels()).toEqual(['Preguntas frecuentes (2)', 'Manual (1)']);
    expect(items().map((item) => item.open)).toEqual([true, true]);
    type('sala');
    expect(items().length).toBeGreaterThan(3);
    expect(items().every((item) => !item.open)).toBe(true);
  });

  it('shows the two "nothing found" texts, both counts at 0', () => {
    open('SECRETARIA');
    type('zzz');
    expect(tabLabels()).toEqual(['Preguntas frecuentes (0)', 'Manual (0)']);
    expect(panel()?.textContent).toContain(NO_FAQ_MATCH);
    act(() => button('Manual').click());
    expect(panel()?.textContent).toContain(NO_MANUAL_MATCH);
    expect(panel()?.textContent).not.toContain(NO_FAQ_MATCH);
  });

  it('draws manual bullets as lists and closes by ✕, Escape and the button, fresh each time', () => {
    open('ADMIN');
    act(() => button('Manual').click());
    const first = root.querySelector('.help-section');
    expect(first?.querySelector('h3')?.textContent).toBe('Primeros pasos');
    expect(first?.querySelectorAll('ul li')).toHaveLength(3);
    expect(panel()?.textContent).toContain('¿No encontrás lo que buscás? Escribinos por WhatsApp');

    type('pin');
    act(() => (root.querySelector('[aria-label="Cerrar"]') as HTMLButtonElement).click());
    expect(panel()).toBeNull();
    act(() => button('❓ Ayuda').click());
    expect(searchField().value).toBe('');
    expect(tabLabels()[0]).toBe('Preguntas frecuentes (28)');
    expect(root.querySelector('.help-tabs .current')?.textContent).toMatch(/^Preguntas frecuentes/);

    press('Escape');
    expect(panel()).toBeNull();
    act(() => button('❓ Ayuda').click());
    act(() => button('❓ Ayuda').click());
    expect(panel()).toBeNull();
    expect(button('❓ Ayuda').getAttribute('aria-expanded')).toBe('false');
  });

  it('leaves Escape to a tour running over it: one Escape closes only the tour', () => {
    open('SECRETARIA');
    startTour([{ title: 'Encima' }]);
    const escape = () => new KeyboardEvent('keydown', { key: 'Escape', bubbles: true, cancelable: true });
    act(() => {
      document.body.dispatchEvent(escape());
    });
    expect(tourRunning()).toBe(false);
    expect(panel()).not.toBeNull();
    act(() => {
      document.body.dispatchEvent(escape());
    });
    expect(panel()).toBeNull();
  });

  it('gives the focus back to the help button when the panel closes', () => {
    act(() => render(<HelpButton role="SECRETARIA" />, root));
    button('❓ Ayuda').focus();
    act(() => button('❓ Ayuda').click());
    expect(document.activeElement).toBe(searchField());
    press('Escape');
    expect(panel()).toBeNull();
    expect(document.activeElement).toBe(button('❓ Ayuda'));
  });

  it('leaves Escape to a modal dialog shown over the page', () => {
    open('ADMIN');
    const backdrop = document.createElement('div');
    backdrop.className = 'modal-backdrop';
    document.body.appendChild(backdrop);
    press('Escape');
    expect(panel()).not.toBeNull();
    backdrop.remove();
    press('Escape');
    expect(panel()).toBeNull();
  });

  it('opens from any help link, cancelling its action and ending a running tour', () => {
    act(() => render(<HelpButton role="MEDICO" />, root));
    const link = document.createElement('button');
    link.setAttribute('data-open-help', '');
    link.innerHTML = '<b>❓ Ayuda</b>';
    let ownAction = 0;
    link.addEventListener('click', () => (ownAction += 1));
    document.body.appendChild(link);
    const ends: boolean[] = [];
    startTour([{ title: 'Listo' }], (completed) => ends.push(completed));
    expect(tourRunning()).toBe(true);

    act(() => (link.firstElementChild as HTMLElement).click());
    expect(panel()).not.toBeNull();
    expect(ownAction).toBe(0);
    expect(tourRunning()).toBe(false);
    expect(ends).toEqual([false]);
    link.remove();
  });
});
