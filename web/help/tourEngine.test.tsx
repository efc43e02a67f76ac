import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { closeTour, startTour, type TourStep, tourRunning } from './tourEngine';

// happy-dom lays nothing out: elements marked data-box get a box, like a drawn element would.
const realBox = Element.prototype.getBoundingClientRect;
beforeEach(() => {
  vi.useFakeTimers();
  Element.prototype.getBoundingClientRect = function box(this: Element) {
    return this.hasAttribute('data-box')
      ? ({ left: 100, top: 100, width: 200, height: 40, right: 300, bottom: 140, x: 100, y: 100 } as DOMRect)
      : realBox.call(this);
  };
  Element.prototype.scrollIntoView = () => undefined;
});

afterEach(() => {
  closeTour();
  document.body.innerHTML = '';
  Element.prototype.getBoundingClientRect = realBox;
  vi.useRealTimers();
});

function element(id: string): HTMLElement {
  const made = document.createElement('div');
  made.id = id;
  made.setAttribute('data-box', '');
  document.body.appendChild(made);
  return made;
}

const popup = () => document.querySelector('.tour-popup') as HTMLElement;
const shade = () => document.querySelector('.tour-shade') as HTMLElement;
const title = () => popup()?.querySelector('.tour-title')?.textContent ?? null;
const counter = () => popup().querySelector('.tour-head span')?.textContent;
const button = (label: string) =>
  [...popup().querySelectorAll('button')].find((b) => b.textContent === label) as HTMLButtonElement;

function run(steps: TourStep[]) {
  const ends: boolean[] = [];
  startTour(steps, (completed) => ends.push(completed));
  return ends;
}

describe('startTour', () => {
  it('shows a step as soon as its element is laid out, with its counter and buttons', async () => {
    run([{ title: 'Uno', button: 'Empezar' }, { sel: '#b', title: 'Dos' }, { title: 'Tres' }]);
    expect(counter()).toBe('1 de 3');
    expect(button('Empezar')).toBeDefined();
    expect(button('Atrás')).toBeUndefined();
    expect(document.activeElement).toBe(button('Empezar'));

    button('Empezar').click();
    expect(popup().textContent).toContain('…');
    await vi.advanceTimersByTimeAsync(1000);
    expect(title()).toBeNull();
    element('b');
    await vi.advanceTimersByTimeAsync(120);
    expect(title()).toBe('Dos');
    expect(shade().classList.contains('outlined')).toBe(true);
    expect(button('Atrás')).toBeDefined();
    button('Siguiente').click();
    expect(button('Terminar')).toBeDefined();
  });

  it('shows a step whose element never appears after 2.5 s, pointing at nothing', async () => {
    run([{ sel: '#nunca', title: 'Sin elemento' }, { title: 'Fin' }]);
    await vi.advanceTimersByTimeAsync(2400);
    expect(title()).toBeNull();
    await vi.advanceTimersByTimeAsync(200);
    expect(title()).toBe('Sin elemento');
    expect(shade().classList.contains('outlined')).toBe(false);
    expect(shade().style.width).toBe('0px');
  });

  it('skips a missing optional step after 0.7 s, and goes back past it too', async () => {
    element('a');
    run([{ sel: '#a', title: 'A' }, { sel: '#x', title: 'Opcional', optional: true }, { sel: '#a', title: 'C' }]);
    await vi.advanceTimersByTimeAsync(0);
    button('Siguiente').click();
    await vi.advanceTimersByTimeAsync(600);
    expect(title()).toBeNull();
    await vi.advanceTimersByTimeAsync(200);
    expect(title()).toBe('C');
    expect(counter()).toBe('3 de 3');

    button('Atrás').click();
    await vi.advanceTimersByTimeAsync(800);
    expect(title()).toBe('A');
  });

  it('ends completed when the last step is optional and missing', async () => {
    const ends = run([{ title: 'A' }, { sel: '#x', optional: true }]);
    button('Siguiente').click();
    await vi.advanceTimersByTimeAsync(800);
    expect(ends).toEqual([true]);
    expect(popup()).toBeNull();
  });

  it('moves on by itself 450 ms after waitFor turns true, without onNext', async () => {
    let ready = false;
    const onNext = vi.fn();
    run([{ title: 'Espera', waitFor: () => ready, onNext }, { title: 'Después' }]);
    await vi.advanceTimersByTimeAsync(900);
    expect(title()).toBe('Espera');
    ready = true;
    await vi.advanceTimersByTimeAsync(300);
    expect(title()).toBe('Espera');
    await vi.advanceTimersByTimeAsync(450);
    expect(title()).toBe('Después');
    expect(onNext).not.toHaveBeenCalled();
  });

  it('does not wait on a step reached by "Atrás", even while what it waits for is there', async () => {
    let detailOpen = false;
    run([{ title: 'Tarjeta', waitFor: () => detailOpen, onNext: () => (detailOpen = true) }, { title: 'Detalle' }]);
    button('Siguiente').click();
    expect(title()).toBe('Detalle');
    expect(detailOpen).toBe(true);
    button('Atrás').click();
    await vi.advanceTimersByTimeAsync(0);
    expect(title()).toBe('Tarjeta');
    await vi.advanceTimersByTimeAsync(2000);
    expect(title()).toBe('Tarjeta');
    button('Siguiente').click();
    expect(title()).toBe('Detalle');
  });

  it('runs onNext on the forward button only while waitFor is false, and survives its failure', async () => {
    let ready = false;
    const onNext = vi.fn(() => {
      throw new Error('sin tarjeta');
    });
    run([{ title: 'A', waitFor: () => ready, onNext }, { title: 'B', waitFor: () => ready, onNext }, { title: 'C' }]);
    button('Siguiente').click();
    expect(onNext).toHaveBeenCalledTimes(1);
    expect(title()).toBe('B');
    ready = true;
    button('Siguiente').click();
    expect(onNext).toHaveBeenCalledTimes(1);
    expect(title()).toBe('C');
    // the wait of a step left behind does not move the tour again
    await vi.advanceTimersByTimeAsync(2000);
    expect(title()).toBe('C');
  });

  it('ends exactly once: completed on "Terminar", not completed on ✕, Escape, closeTour and a new tour', () => {
    const done = run([{ title: 'Solo' }]);
    button('Terminar').click();
    expect(done).toEqual([true]);
    closeTour();
    expect(done).toEqual([true]);

    const closed = run([{ title: 'A' }]);
    (popup().querySelector('[aria-label="Cerrar el recorrido"]') as HTMLButtonElement).click();
    expect(closed).toEqual([false]);

    const escaped = run([{ title: 'A' }]);
    document.body.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }));
    expect(escaped).toEqual([false]);

    const replaced = run([{ title: 'A' }]);
    const next = run([{ title: 'B' }]);
    expect(replaced).toEqual([false]);
    expect(document.querySelectorAll('.tour-popup')).toHaveLength(1);
    closeTour();
    expect(next).toEqual([false]);
    expect(tourRunning()).toBe(false);
    expect(document.querySelector('.tour-shade')).toBeNull();
  });

  it('hides while a modal is open and leaves Escape to it', async () => {
    element('a');
    const ends = run([{ sel: '#a', title: 'A' }]);
    const backdrop = document.createElement('div');
    backdrop.className = 'modal-backdrop';
    document.body.appendChild(backdrop);
    await vi.advanceTimersByTimeAsync(400);
    expect(popup().classList.contains('tour-hidden')).toBe(true);
    expect(shade().classList.contains('tour-hidden')).toBe(true);
    document.body.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }));
    expect(ends).toEqual([]);

    backdrop.remove();
    await vi.advanceTimersByTimeAsync(400);
    expect(popup().classList.contains('tour-hidden')).toBe(false);
  });

  it('runs before, ignoring its failure, and gives no title for a failing title function', async () => {
    const before = vi.fn(() => {
      throw new Error('no está');
    });
    run([
      {
        before,
        title: () => {
          throw new Error('roto');
        },
        text: 'Texto',
      },
    ]);
    await vi.advanceTimersByTimeAsync(0);
    expect(before).toHaveBeenCalledOnce();
    expect(title()).toBeNull();
    expect(popup().querySelector('.tour-text')?.textContent).toBe('Texto');
  });
});
