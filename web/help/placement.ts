// Where a guided tour's two layers go for one step: the cut-out around the element explained and
// the popup with the step's text. Pure arithmetic on boxes, so every case can be checked without
// a window.

export interface Box {
  left: number;
  top: number;
  width: number;
  height: number;
}

export interface Size {
  width: number;
  height: number;
}

/** The cut-out: a box left clear in the dimmed window; outlined only around an element. */
export interface ShadePlace extends Box {
  outlined: boolean;
}

/** The popup either sits at a point or is docked across the bottom of a narrow window. */
export type PopupPlace = { docked: false; left: number; top: number } | { docked: true };

export interface TourPlacement {
  shade: ShadePlace;
  popup: PopupPlace;
}

export const SHADE_GROW = 6;
export const POPUP_GAP = 14;
export const EDGE_MARGIN = 10;
export const DOCK_BELOW_WIDTH = 620;
export const DOCK_MARGIN = 12;

const clamp = (value: number, low: number, high: number) => Math.max(low, Math.min(value, high));

/**
 * Places the layers for an element's box (null when the step points at nothing) in a window of
 * `view` size, given the popup's current size. The popup goes below the element, above it when
 * there is no room below but there is above, beside it when it would otherwise cover it, and
 * always stays inside the window; when the
 * window is too small for both bounds, the top and left edges win so the popup's head and close
 * button stay reachable.
 */
export function placeTour(element: Box | null, popup: Size, view: Size): TourPlacement {
  if (element === null) {
    return {
      shade: { left: view.width / 2, top: view.height / 2, width: 0, height: 0, outlined: false },
      popup: {
        docked: false,
        left: Math.max(EDGE_MARGIN, (view.width - popup.width) / 2),
        top: Math.max(EDGE_MARGIN, (view.height - popup.height) / 2),
      },
    };
  }

  const shade: ShadePlace = {
    left: element.left - SHADE_GROW,
    top: element.top - SHADE_GROW,
    width: element.width + 2 * SHADE_GROW,
    height: element.height + 2 * SHADE_GROW,
    outlined: true,
  };
  if (view.width < DOCK_BELOW_WIDTH) return { shade, popup: { docked: true } };

  const elementBottom = element.top + element.height;
  let top = elementBottom + POPUP_GAP;
  const endsTooLow = top + popup.height > view.height - EDGE_MARGIN;
  const roomAbove = element.top - popup.height - POPUP_GAP > EDGE_MARGIN;
  if (endsTooLow && roomAbove) top = element.top - popup.height - POPUP_GAP;
  top = clamp(top, EDGE_MARGIN, view.height - popup.height - EDGE_MARGIN);

  const centred = element.left + element.width / 2 - popup.width / 2;
  const left = clamp(centred, EDGE_MARGIN, view.width - popup.width - EDGE_MARGIN);
  const covers = top < elementBottom && top + popup.height > element.top;
  return { shade, popup: { docked: false, ...((covers && beside(element, popup, view, top)) || { left, top }) } };
}

// With room neither below nor above, the popup pulled into the window would cover what it
// explains (a tall detail in a low window): it goes beside the element instead, to its left or
// right, level with its top, when the window is wide enough.
function beside(element: Box, popup: Size, view: Size, pulledTop: number): { left: number; top: number } | null {
  const top = clamp(element.top, EDGE_MARGIN, Math.max(EDGE_MARGIN, pulledTop));
  const leftOf = element.left - POPUP_GAP - popup.width;
  if (leftOf >= EDGE_MARGIN) return { left: leftOf, top };
  const rightOf = element.left + element.width + POPUP_GAP;
  if (rightOf + popup.width <= view.width - EDGE_MARGIN) return { left: rightOf, top };
  return null;
}
