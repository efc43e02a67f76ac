import { describe, expect, test } from 'vitest';

import { cardBox, clickMinute, halfHours, ruleSpan, timeRange } from './dayGeometry';

describe('the hours the grid spans', () => {
  test.each([
    ['nothing', [], { start: 480, end: 1200 }],
    ['a rule 09:00–13:00 and a card ending 13:20', [{ start: 540, end: 780 }, { start: 780, end: 800 }], { start: 540, end: 840 }],
    ['a card 07:45–08:05', [{ start: 465, end: 485 }], { start: 420, end: 540 }],
    ['a rule to midnight', [{ start: 1200, end: 1440 }], { start: 1200, end: 1440 }],
    ['whole hours stay', [{ start: 600, end: 720 }], { start: 600, end: 720 }],
  ])('%s', (_, spans, range) => {
    expect(timeRange(spans)).toEqual(range);
  });

  test.each([
    [{ start: '09:00', end: '13:00' }, { start: 540, end: 780 }],
    [{ start: '20:00', end: '24:00' }, { start: 1200, end: 1440 }],
    [{ start: '13:00', end: '09:00' }, null],
    [{ start: '9', end: '13:00' }, null],
    [{}, null],
  ])('rule %j spans %j', (rule, span) => {
    expect(ruleSpan(rule)).toEqual(span);
  });
});

describe('a card', () => {
  test.each([
    ['15 minutes at the range start', 480, 495, { top: 1, height: 28, short: true }],
    ['5 minutes: at least 22 px', 600, 605, { top: 241, height: 22, short: true }],
    ['20 minutes: not short', 600, 620, { top: 241, height: 38, short: false }],
    ['an hour', 540, 600, { top: 121, height: 118, short: false }],
  ])('%s', (_, start, end, box) => {
    expect(cardBox({ start, end }, 480)).toEqual(box);
  });
});

describe('a press on free space', () => {
  test.each([
    [{ start: 480, end: 1200 }, 74, 510],
    [{ start: 480, end: 1200 }, 0, 480],
    [{ start: 480, end: 1200 }, 29, 480],
    [{ start: 480, end: 1200 }, 30, 495],
    [{ start: 540, end: 840 }, 599, 825],
    [{ start: 1200, end: 1440 }, 480, 1425],
  ])('in %j at %d px asks for minute %d', (range, offset, minute) => {
    expect(clickMinute(range, offset)).toBe(minute);
  });
});

test('half-hour marks include both ends', () => {
  expect(halfHours({ start: 540, end: 660 })).toEqual([540, 570, 600, 630, 660]);
});
