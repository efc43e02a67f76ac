// The help link convention: any element carrying data-open-help, anywhere in the page (a guided
// tour's popup included), opens the help panel when clicked, instead of doing what the element
// itself would do. One listener on the whole document, in the capture phase, so the panel opens
// even when the element or its owners stop the click.

export const HELP_LINK_ATTRIBUTE = 'data-open-help';

/** Calls `open` for every click on a help link, after cancelling the click; returns the remover. */
export function listenForHelpLinks(open: () => void): () => void {
  const onClick = (event: MouseEvent) => {
    const target = event.target;
    if (!(target instanceof Element) || target.closest(`[${HELP_LINK_ATTRIBUTE}]`) === null) return;
    event.preventDefault();
    event.stopPropagation();
    open();
  };
  document.addEventListener('click', onClick, true);
  return () => document.removeEventListener('click', onClick, true);
}
