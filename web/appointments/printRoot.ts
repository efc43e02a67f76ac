// A render root of its own at the end of the document for a printed sheet: the print style sheet
// shows only it on paper, outside the frame's layout. Gone (and emptied) with the component.
// A sheet may also be drawn at the next idle moment instead of with the screen it follows, so a
// full day's table never holds up the screen itself; a print request draws it first.
import { render, type ComponentChild } from 'preact';
import { useEffect, useMemo } from 'preact/hooks';

export function usePrintRoot(className: string): HTMLDivElement {
  const host = useMemo(() => {
    const element = document.createElement('div');
    element.className = className;
    return element;
  }, [className]);
  useEffect(() => {
    document.body.appendChild(host);
    return () => {
      render(null, host);
      host.remove();
    };
  }, [host]);
  return host;
}

// The drawings still waiting for an idle moment, by root.
const waiting = new Map<HTMLElement, () => void>();

/** Draws every sheet still waiting for an idle moment: called right before `window.print()`. */
export function drawWaitingSheets(): void {
  for (const draw of [...waiting.values()]) draw();
}

// Soon enough that a sheet is ready long before anybody reaches for the print button.
const IDLE_TIMEOUT_MS = 1000;

// Runs `task` at the next idle moment and answers what cancels it. Idle callbacks and timers are
// numbered apart, so each handle is cancelled by its own kind: the other would end whatever
// timer of the page happens to share its number.
function whenIdle(task: () => void): () => void {
  if (typeof requestIdleCallback === 'function') {
    const handle = requestIdleCallback(task, { timeout: IDLE_TIMEOUT_MS });
    return () => cancelIdleCallback(handle);
  }
  const handle = window.setTimeout(task, 0);
  return () => window.clearTimeout(handle);
}

/**
 * Draws `sheet()` into `host` at the next idle moment after `deps` change; a newer drawing
 * replaces one still waiting, and nothing is drawn once the component is gone.
 */
export function useIdleDrawing(host: HTMLElement, sheet: () => ComponentChild, deps: readonly unknown[]): void {
  useEffect(() => {
    const cancelWait = whenIdle(() => draw());
    const cancel = () => {
      cancelWait();
      waiting.delete(host);
    };
    const draw = () => {
      cancel();
      render(sheet(), host);
    };
    waiting.set(host, draw);
    return cancel;
    // the sheet is drawn from what `deps` name
  }, [host, ...deps]);
}
