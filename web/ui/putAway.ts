// A part of the page put away while the window waits at the sign-in for the same person to come
// back (the frame of someone signed out for being idle, with what they were typing). It is not
// on screen, and the window-wide keys of what it holds (a dialog's Escape and Tab, a PIN pad's
// digits, the help panel's Escape) must not act while it is.

export const PUT_AWAY_ATTRIBUTE = 'data-put-away';

export function isPutAway(element: Element | null | undefined): boolean {
  return element?.closest(`[${PUT_AWAY_ATTRIBUTE}]`) != null;
}
