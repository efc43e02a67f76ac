// The made-up day drawn out of sight while the sign-in screen waits.
import { expect, test } from 'vitest';

import { warmUpDayGrid } from './gridWarmUp';

test('draws a full day of cards in the document and leaves the document as it was', () => {
  document.body.innerHTML = '<main><p>¿Quién atiende?</p></main>';
  const before = document.body.innerHTML;
  const observer = new MutationObserver(() => undefined);
  observer.observe(document.body, { childList: true, subtree: true });

  warmUpDayGrid(2);

  const added = observer
    .takeRecords()
    .flatMap((record) => [...record.addedNodes].map((node) => ({ node, into: record.target as HTMLElement })))
    .filter(({ node }) => node instanceof HTMLElement && node.matches('.day-grid'));
  observer.disconnect();
  expect(added).toHaveLength(2);
  for (const { node, into } of added) {
    const grid = node as HTMLElement;
    expect(grid.querySelectorAll('.prof-col')).toHaveLength(4);
    expect(grid.querySelectorAll('.appt')).toHaveLength(48);
    // out of sight and of reach of a screen reader
    expect(into.getAttribute('aria-hidden')).toBe('true');
    expect(into.style.visibility).toBe('hidden');
  }
  expect(document.body.innerHTML).toBe(before);
});
