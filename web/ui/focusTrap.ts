// Keeping the keyboard inside a dialog: Tab and Shift+Tab wrap around its controls instead of
// walking out onto the page behind it, and when the dialog goes the focus goes back to where it
// was before it opened (the button that opened it), so a keyboard user never starts over from
// the top of the window. Runs on the page's one thread.

import type { RefObject } from 'preact';
import { useEffect, useRef } from 'preact/hooks';

const FOCUSABLE =
  'a[href], button:not([disabled]), input:not([disabled]):not([type="hidden"]), select:not([disabled]), textarea:not([disabled]), [tabindex]:not([tabindex="-1"])';

/** The controls of `box` that Tab reaches, in document order. */
export function tabStops(box: HTMLElement): HTMLElement[] {
  return [...box.querySelectorAll<HTMLElement>(FOCUSABLE)].filter(
    (element) => element.tabIndex >= 0 && !element.closest('[hidden], [inert]') && laidOut(element),
  );
}

// Display-none controls cannot take the focus; a test document without layout lays out nothing
// and counts every control.
function laidOut(element: HTMLElement): boolean {
  return element.getClientRects().length > 0 || document.body.getClientRects().length === 0;
}

/**
 * Wraps a Tab that would leave `box` (or that starts outside it) around to its other end.
 * Returns true when it moved the focus.
 */
export function wrapTab(box: HTMLElement, event: KeyboardEvent): boolean {
  if (event.key !== 'Tab') return false;
  const stops = tabStops(box);
  const active = document.activeElement;
  const inside = active instanceof Node && box.contains(active);
  if (stops.length === 0) {
    event.preventDefault();
    box.focus();
    return true;
  }
  const first = stops[0]!;
  const last = stops[stops.length - 1]!;
  const target = !inside ? (event.shiftKey ? last : first) : event.shiftKey && (active === first || active === box) ? last : !event.shiftKey && active === last ? first : null;
  if (target === null) return false;
  event.preventDefault();
  target.focus();
  return true;
}

/**
 * For a dialog drawn into `box`: gives the focus to the dialog when nothing inside took it on
 * opening, and back to the element that held it before opening when the dialog goes (unless the
 * focus has meanwhile moved somewhere else that is still on the page).
 */
export function useFocusReturn(box: RefObject<HTMLElement>): void {
  // read while drawing, before any control inside takes the focus in its own effect
  const before = useRef<Element | null>(typeof document === 'undefined' ? null : document.activeElement);
  useEffect(() => {
    const dialog = box.current;
    if (dialog && !dialog.contains(document.activeElement)) dialog.focus({ preventScroll: true });
    return () => {
      const opener = before.current;
      const now = document.activeElement;
      const lost = now === null || now === document.body || (dialog !== null && (dialog.contains(now) || !now.isConnected));
      if (lost && opener instanceof HTMLElement && opener.isConnected) opener.focus({ preventScroll: true });
    };
  }, []);
}
