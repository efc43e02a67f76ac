import { describe, expect, it } from 'vitest';

import { type Box, placeTour } from './placement';

const POPUP = { width: 340, height: 180 };
const WIDE = { width: 1280, height: 820 };

describe('placeTour with an element', () => {
  it('cuts the element out grown by 6 pixels on every side, outlined', () => {
    const { shade } = placeTour({ left: 100, top: 200, width: 50, height: 30 }, POPUP, WIDE);
    expect(shade).toEqual({ left: 94, top: 194, width: 62, height: 42, outlined: true });
  });

  it.each<[string, Box, { width: number; height: number }, { left: number; top: number }]>([
    ['below, centred on the element', { left: 400, top: 100, width: 200, height: 40 }, WIDE, { left: 330, top: 154 }],
    // 600 + 40 + 14 + 180 = 834 would end below 810; above: 600 - 180 - 14 = 406
    ['above when below would end too low', { left: 400, top: 600, width: 200, height: 40 }, WIDE, { left: 330, top: 406 }],
    // too low below and no room above (100 - 180 - 14 < 10): below, then pulled up to 820-180-10
    ['pulled up inside the window when there is no room above either', { left: 400, top: 100, width: 200, height: 650 }, WIDE, { left: 330, top: 630 }],
    // room above exactly 10 is not "more than 10": stays below, clamped
    ['exactly 10 pixels above is not room enough', { left: 400, top: 204, width: 200, height: 600 }, WIDE, { left: 330, top: 630 }],
    ['kept 10 pixels from the left edge', { left: 0, top: 100, width: 40, height: 40 }, WIDE, { left: 10, top: 154 }],
    ['kept 10 pixels from the right edge', { left: 1240, top: 100, width: 40, height: 40 }, WIDE, { left: 930, top: 154 }],
    ['a window lower than the popup keeps its top edge at 10', { left: 400, top: 20, width: 100, height: 40 }, { width: 1024, height: 150 }, { left: 280, top: 10 }],
    ['620 pixels wide is not docked', { left: 200, top: 100, width: 100, height: 40 }, { width: 620, height: 640 }, { left: 80, top: 154 }],
  ])('%s', (_name, element, view, expected) => {
    expect(placeTour(element, POPUP, view).popup).toEqual({ docked: false, ...expected });
  });

  it.each([599, 619, 320])('docks the popup across the bottom of a %i-pixel-wide window', (width) => {
    const placement = placeTour({ left: 10, top: 10, width: 100, height: 40 }, POPUP, { width, height: 700 });
    expect(placement.popup).toEqual({ docked: true });
    expect(placement.shade.outlined).toBe(true);
  });
});

describe('placeTour without an element', () => {
  it.each([
    ['a wide window', WIDE, { left: 470, top: 320 }],
    ['a narrow window (not docked)', { width: 600, height: 640 }, { left: 130, top: 230 }],
    ['a window smaller than the popup', { width: 300, height: 150 }, { left: 10, top: 10 }],
  ])('centres the popup in %s and dims the whole window', (_name, view, popup) => {
    const placement = placeTour(null, POPUP, view);
    expect(placement.popup).toEqual({ docked: false, ...popup });
    expect(placement.shade).toEqual({
      left: view.width / 2,
      top: view.height / 2,
      width: 0,
      height: 0,
      outlined: false,
    });
  });
});
