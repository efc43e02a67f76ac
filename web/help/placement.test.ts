import { describe, expect, it } from 'vitest';

import { type Box, placeTour } from './placement';

const POPUP = { width: 340, height: 180 };
const WIDE = { width: 1280, height: 820 };
const box = (left: number, top: number, width: number, height: number): Box => ({ left, top, width, height });

describe('placeTour with an element', () => {
  it('cuts the element out grown by 6 pixels on every side, outlined', () => {
    const { shade } = placeTour(box(100, 200, 50, 30), POPUP, WIDE);
    expect(shade).toEqual({ left: 94, top: 194, width: 62, height: 42, outlined: true });
  });

  const cases: [string, Box, { width: number; height: number }, { left: number; top: number }][] = [
    ['below, centred on the element', box(400, 100, 200, 40), WIDE, { left: 330, top: 154 }],
    // 600 + 40 + 14 + 180 = 834 would end below 810; above: 600 - 180 - 14 = 406
    ['above when below would end too low', box(400, 600, 200, 40), WIDE, { left: 330, top: 406 }],
    // too low below and no room above (100 - 180 - 14 < 10): pulled up it would cover the
    // element, so it goes to its left (400 - 14 - 340), level with its top
    ['beside, to the left, when there is no room above either', box(400, 100, 200, 650), WIDE, { left: 46, top: 100 }],
    // 204 - 180 - 14 = 10 is not "more than 10": no room above, so beside it
    ['exactly 10 pixels above is not room enough', box(400, 204, 200, 600), WIDE, { left: 46, top: 204 }],
    // no room on the left (100 - 14 - 340 < 10): to the right, 100 + 200 + 14
    ['beside, to the right, when the left has no room', box(100, 100, 200, 650), WIDE, { left: 314, top: 100 }],
    // the detail of a 1024×640 window: its top kept where the pulled-up popup would start at most
    ['a tall detail at 1024×640 goes to its left', box(712, 190, 270, 300), { width: 1024, height: 640 }, { left: 358, top: 190 }],
    // wide as the window: nowhere beside, pulled up over it as before
    ['pulled up over an element as wide as the window', box(10, 100, 1260, 650), WIDE, { left: 470, top: 630 }],
    ['kept 10 pixels from the left edge', box(0, 100, 40, 40), WIDE, { left: 10, top: 154 }],
    ['kept 10 pixels from the right edge', box(1240, 100, 40, 40), WIDE, { left: 930, top: 154 }],
    // (it would cover the element where it is, so it goes beside it)
    ['a window lower than the popup keeps its top at 10', box(400, 20, 100, 40), { width: 1024, height: 150 }, { left: 46, top: 10 }],
    ['620 pixels wide is not docked', box(200, 100, 100, 40), { width: 620, height: 640 }, { left: 80, top: 154 }],
  ];
  it.each(cases)('%s', (_name, element, view, expected) => {
    expect(placeTour(element, POPUP, view).popup).toEqual({ docked: false, ...expected });
  });

  it.each([599, 619, 320])('docks the popup across the bottom of a %i-pixel-wide window', (width) => {
    const placement = placeTour(box(10, 10, 100, 40), POPUP, { width, height: 700 });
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
