// The guided tour engine: runs a list of steps over whatever screen is shown. Two layers sit
// above the page: the shade, a clear box around the element explained whose surroundings are
// dimmed (it lets every click through), and the popup with the step's text and its buttons. At
// most one tour runs in the whole program; startTour replaces it and closeTour ends it.
//
// Screens are live and load at their own pace, so the engine never assumes an element is there:
// it looks for each step's element for a while, falls back to pointing at nothing, and keeps
// re-placing the layers while the page moves underneath. All timers belong to the running tour
// and die with it; a step that is superseded (Atrás, Siguiente, the end) stops its own waits.

import { type ComponentChildren, render } from 'preact';

import './help.css';
import { type Box, placeTour } from './placement';
import { isPutAway } from '../ui/putAway';

export type TourContent = ComponentChildren;

export interface TourStep {
  /** The element explained: a selector or a function finding it; absent for no element. */
  sel?: string | (() => Element | null);
  title?: TourContent | (() => TourContent);
  text?: TourContent | (() => TourContent);
  /** Label of the forward button instead of "Siguiente" / "Terminar". */
  button?: string;
  /** Skipped when its element does not show up in time. */
  optional?: boolean;
  /** Run before the element is looked for (for example, to open the tab that holds it). */
  before?: () => void;
  /** Polled while the step is shown; when it turns true the tour moves on by itself. */
  waitFor?: () => boolean;
  /** Run by the forward button while waitFor is not yet true (doing what the step asks for). */
  onNext?: () => void;
}

export type TourEnd = (completed: boolean) => void;

export const FIND_EVERY_MS = 120;
export const FIND_FOR_MS = 2500;
export const FIND_OPTIONAL_FOR_MS = 700;
export const WAIT_POLL_MS = 300;
export const WAIT_ADVANCE_MS = 450;
export const PLACE_AFTER_STEP_MS = 280;
export const PLACE_EVERY_MS = 400;

/** A dialog of the shared Modal (or anything drawn on its backdrop) is over the page. */
export function modalOpen(): boolean {
  return [...document.querySelectorAll('.modal-backdrop')].some((backdrop) => !isPutAway(backdrop));
}

let running: RunningTour | null = null;

/** Ends any running tour as not completed and runs `steps`; `onEnd` hears how it ended. */
export function startTour(steps: readonly TourStep[], onEnd?: TourEnd): void {
  closeTour();
  if (steps.length === 0) return;
  running = new RunningTour(steps, onEnd);
  running.begin();
}

/** Ends the running tour, if any, as not completed. */
export function closeTour(): void {
  running?.end(false);
}

export function tourRunning(): boolean {
  return running !== null;
}

function resolve(content: TourStep['title']): TourContent {
  try {
    return typeof content === 'function' ? content() : content;
  } catch {
    return null; // a failing title or text shows nothing rather than breaking the tour
  }
}

function quietly(action: (() => void) | undefined): void {
  try {
    action?.();
  } catch {
    // a step's own action failing must not stop the tour
  }
}

function lookUp(sel: TourStep['sel']): Element | null {
  if (sel === undefined) return null;
  try {
    return typeof sel === 'string' ? document.querySelector(sel) : sel();
  } catch {
    return null;
  }
}

/** On the page and drawn: display:none, detached or zero-sized elements cannot be pointed at. */
function laidOut(element: Element | null): element is Element {
  if (element === null || !element.isConnected) return false;
  const box = element.getBoundingClientRect();
  return box.width > 0 || box.height > 0;
}

type Direction = 'forward' | 'back';

class RunningTour {
  private readonly shade = document.createElement('div');
  private readonly popup = document.createElement('div');
  private index = 0;
  private target: Element | null = null;
  /** Bumped by every new step and by the end: waits of an older step see it and stop. */
  private generation = 0;
  private shownSteps = 0;
  private ended = false;
  private readonly timers = new Set<ReturnType<typeof setTimeout>>();
  private waitPoll: ReturnType<typeof setInterval> | undefined;
  private placeTimer: ReturnType<typeof setInterval> | undefined;

  constructor(
    private readonly steps: readonly TourStep[],
    private readonly onEnd: TourEnd | undefined,
  ) {}

  begin(): void {
    this.shade.className = 'tour-shade';
    this.popup.className = 'tour-popup';
    this.popup.setAttribute('role', 'dialog');
    this.popup.setAttribute('aria-live', 'polite');
    this.popup.setAttribute('aria-label', 'Recorrido guiado');
    document.body.append(this.shade, this.popup);
    window.addEventListener('resize', this.place);
    // capture: scrolls of inner areas do not bubble, and any of them may move the element
    window.addEventListener('scroll', this.place, true);
    // capture, so a modal's own Escape handler has not closed it yet when this one looks
    document.addEventListener('keydown', this.onKey, true);
    this.placeTimer = setInterval(this.refresh, PLACE_EVERY_MS);
    void this.show(0, 'forward');
    this.place();
  }

  end(completed: boolean): void {
    if (this.ended) return;
    this.ended = true;
    this.generation += 1;
    for (const timer of this.timers) clearTimeout(timer);
    this.timers.clear();
    clearInterval(this.waitPoll);
    clearInterval(this.placeTimer);
    window.removeEventListener('resize', this.place);
    window.removeEventListener('scroll', this.place, true);
    document.removeEventListener('keydown', this.onKey, true);
    render(null, this.popup);
    this.shade.remove();
    this.popup.remove();
    if (running === this) running = null;
    try {
      this.onEnd?.(completed);
    } catch (failure) {
      console.error(failure);
    }
  }

  // The tour lies above everything but a modal: its Escape is taken here, and marked taken so
  // that nothing under it (the help panel) closes on the same key.
  private readonly onKey = (event: KeyboardEvent) => {
    if (event.key !== 'Escape' || event.defaultPrevented || modalOpen()) return;
    event.preventDefault();
    this.end(false);
  };

  private later(ms: number, action: () => void): void {
    const timer = setTimeout(() => {
      this.timers.delete(timer);
      action();
    }, ms);
    this.timers.add(timer);
  }

  private sleep(ms: number): Promise<void> {
    return new Promise((done) => this.later(ms, done));
  }

  /** Looks for the step's element until it is laid out or the step's time is over. */
  private async find(step: TourStep, generation: number): Promise<Element | null> {
    const deadline = Date.now() + (step.optional ? FIND_OPTIONAL_FOR_MS : FIND_FOR_MS);
    for (;;) {
      const element = lookUp(step.sel);
      if (laidOut(element)) return element;
      if (Date.now() >= deadline) return null;
      await this.sleep(FIND_EVERY_MS);
      if (generation !== this.generation) return null;
    }
  }

  private async show(index: number, direction: Direction): Promise<void> {
    const generation = ++this.generation;
    const step = this.steps[index];
    this.index = index;
    clearInterval(this.waitPoll);
    this.draw(index, null);

    quietly(step.before);
    let element: Element | null = null;
    if (step.sel !== undefined) {
      element = await this.find(step, generation);
      if (generation !== this.generation) return;
      if (element === null && step.optional) {
        this.skip(index, direction);
        return;
      }
    }

    this.shownSteps += 1;
    this.target = element;
    element?.scrollIntoView({ behavior: 'smooth', block: 'center', inline: 'nearest' });
    this.draw(index, step);
    this.place();
    this.later(PLACE_AFTER_STEP_MS, this.place);
    // A step reached by "Atrás" does not wait: what it waits for (an open detail) is usually still
    // there, and the tour would bounce forward again at once.
    if (step.waitFor && direction === 'forward') this.watch(step, generation);
  }

  // An optional step that is not there is passed over in the direction the person is going:
  // going back past it must not land on the step one came from.
  private skip(index: number, direction: Direction): void {
    if (direction === 'back' && index > 0) {
      void this.show(index - 1, 'back');
    } else if (index + 1 < this.steps.length) {
      void this.show(index + 1, 'forward');
    } else if (this.shownSteps > 0) {
      this.end(true);
    } else {
      // the only step left is this one: show it pointing at nothing rather than show nothing
      this.shownSteps += 1;
      this.target = null;
      this.draw(index, this.steps[index]);
      this.place();
    }
  }

  private watch(step: TourStep, generation: number): void {
    const check = step.waitFor as () => boolean;
    this.waitPoll = setInterval(() => {
      let done = false;
      try {
        done = check();
      } catch {
        done = false;
      }
      if (!done) return;
      clearInterval(this.waitPoll);
      this.later(WAIT_ADVANCE_MS, () => {
        if (generation === this.generation) this.advance();
      });
    }, WAIT_POLL_MS);
  }

  private readonly forward = () => {
    const step = this.steps[this.index];
    if (step.onNext) {
      let done = false;
      try {
        done = step.waitFor?.() ?? false;
      } catch {
        done = false;
      }
      if (!done) quietly(step.onNext);
    }
    this.advance();
  };

  private advance(): void {
    if (this.index + 1 < this.steps.length) void this.show(this.index + 1, 'forward');
    else this.end(true);
  }

  private readonly back = () => {
    if (this.index > 0) void this.show(this.index - 1, 'back');
  };

  /** Fills the popup: "…" while the step gets ready (step null), else the step itself. */
  private draw(index: number, step: TourStep | null): void {
    const last = index === this.steps.length - 1;
    render(
      <TourPopup
        position={index + 1}
        total={this.steps.length}
        step={step}
        forwardLabel={step?.button ?? (last ? 'Terminar' : 'Siguiente')}
        onClose={() => this.end(false)}
        onBack={index > 0 ? this.back : undefined}
        onForward={this.forward}
      />,
      this.popup,
    );
    if (step) {
      this.popup.querySelector<HTMLButtonElement>('.tour-forward')?.focus({ preventScroll: true });
    }
  }

  /** Every 400 ms: an element the screen replaced is looked for again, then all is re-placed. */
  private readonly refresh = () => {
    const step = this.steps[this.index];
    if (this.target !== null && !this.target.isConnected) {
      const again = lookUp(step.sel);
      this.target = laidOut(again) ? again : null;
    }
    this.place();
  };

  private readonly place = () => {
    if (this.ended) return;
    const hidden = modalOpen();
    this.shade.classList.toggle('tour-hidden', hidden);
    this.popup.classList.toggle('tour-hidden', hidden);
    if (hidden) return;

    // the window less any scroll bars: fixed layers are placed within what is visible
    const root = document.documentElement;
    const view = { width: root.clientWidth, height: root.clientHeight };
    const box: Box | null = laidOut(this.target) ? this.target.getBoundingClientRect() : null;
    const size = { width: this.popup.offsetWidth, height: this.popup.offsetHeight };
    const { shade, popup } = placeTour(box, size, view);

    Object.assign(this.shade.style, {
      left: `${shade.left}px`,
      top: `${shade.top}px`,
      width: `${shade.width}px`,
      height: `${shade.height}px`,
    });
    this.shade.classList.toggle('outlined', shade.outlined);
    this.popup.classList.toggle('docked', popup.docked);
    if (popup.docked) {
      this.popup.style.left = '';
      this.popup.style.top = '';
    } else {
      this.popup.style.left = `${Math.round(popup.left)}px`;
      this.popup.style.top = `${Math.round(popup.top)}px`;
    }
  };
}

interface TourPopupProps {
  position: number;
  total: number;
  step: TourStep | null;
  forwardLabel: string;
  onClose: () => void;
  onBack?: () => void;
  onForward: () => void;
}

function TourPopup({ position, total, step, forwardLabel, onClose, onBack, onForward }: TourPopupProps) {
  const title = step ? resolve(step.title) : null;
  const text = step ? resolve(step.text) : null;
  return (
    <>
      <div class="tour-head">
        <span class="muted small">
          {position} de {total}
        </span>
        <button type="button" class="link tour-close" aria-label="Cerrar el recorrido" onClick={onClose}>
          ✕
        </button>
      </div>
      {step === null ? (
        <p class="tour-text muted">…</p>
      ) : (
        <>
          {title !== null && title !== undefined && title !== '' && <strong class="tour-title">{title}</strong>}
          {text !== null && text !== undefined && text !== '' && <div class="tour-text">{text}</div>}
          <div class="tour-foot">
            {onBack && (
              <button type="button" onClick={onBack}>
                Atrás
              </button>
            )}
            <button type="button" class="primary tour-forward" onClick={onForward}>
              {forwardLabel}
            </button>
          </div>
        </>
      )}
    </>
  );
}
