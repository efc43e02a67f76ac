// The one dialog frame every screen uses. It never closes itself: Escape, a press on the backdrop
// and the ✕ button all ask the owner (onClose), who stops showing it. The topmost one keeps Tab
// inside itself, and the focus goes back to its opener when it closes.

import type { ComponentChildren } from 'preact';
import { useLayoutEffect, useRef } from 'preact/hooks';

import { useFocusReturn, wrapTab } from './focusTrap';
import { isPutAway } from './putAway';

export interface ModalProps {
  title: string;
  children?: ComponentChildren;
  footer?: ComponentChildren;
  onClose: () => void;
  wide?: boolean;
  /** False for a dialog whose typing must never be thrown away by a stray Escape. */
  escapeCloses?: boolean;
  /** False while the dialog must stay (its work is being saved): ✕, backdrop and Escape do nothing. */
  closing?: boolean;
}

// Modals open over modals (a confirmation over an editor); Escape belongs to the topmost only.
const openModals: object[] = [];
let nextTitleId = 0;

export function Modal({ title, children, footer, onClose, wide = false, escapeCloses = true, closing = true }: ModalProps) {
  const onCloseRef = useRef(onClose);
  onCloseRef.current = onClose;
  const escapeClosesRef = useRef(escapeCloses);
  escapeClosesRef.current = escapeCloses;
  const closingRef = useRef(closing);
  closingRef.current = closing;
  const box = useRef<HTMLDivElement>(null);
  useFocusReturn(box);
  const titleId = useRef(`qv-modal-title-${++nextTitleId}`).current;

  // Listening from the drawing that shows the dialog, not after the paint: a key pressed the
  // moment it appears is the dialog's.
  useLayoutEffect(() => {
    const token = {};
    openModals.push(token);
    const onKey = (event: KeyboardEvent) => {
      if (openModals[openModals.length - 1] !== token || isPutAway(box.current)) return;
      if (box.current && wrapTab(box.current, event)) return;
      if (event.key !== 'Escape') return;
      event.preventDefault();
      // the Escape is this dialog's: nothing under it (a tour, the help panel) acts on it too
      event.stopImmediatePropagation();
      if (!escapeClosesRef.current || !closingRef.current) return;
      onCloseRef.current();
    };
    window.addEventListener('keydown', onKey);
    return () => {
      window.removeEventListener('keydown', onKey);
      openModals.splice(openModals.indexOf(token), 1);
    };
  }, []);

  // Only a press that starts on the backdrop closes: a text selection dragged from inside the
  // dialog and released outside must not throw the form away.
  const onBackdropDown = (event: MouseEvent) => {
    if (event.target === event.currentTarget && closingRef.current) onCloseRef.current();
  };

  return (
    <div class="modal-backdrop" onMouseDown={onBackdropDown}>
      <div
        class={`card modal ${wide ? 'wide' : 'compact'}`}
        role="dialog"
        aria-modal="true"
        aria-labelledby={titleId}
        tabIndex={-1}
        ref={box}
      >
        <div class="modal-head">
          <h2 id={titleId}>{title}</h2>
          <button type="button" class="link" aria-label="Cerrar" disabled={!closing} onClick={() => onCloseRef.current()}>
            ✕
          </button>
        </div>
        <div class="modal-body">{children}</div>
        {footer !== undefined && footer !== null && <div class="modal-foot">{footer}</div>}
      </div>
    </div>
  );
}
