import { describe, expect, it } from 'vitest';

import { manualBlocks } from './manualBlocks';

describe('manualBlocks', () => {
  it.each([
    ['no lines', [], []],
    ['paragraphs only', ['a', 'b'], [{ kind: 'paragraph', text: 'a' }, { kind: 'paragraph', text: 'b' }]],
    ['one list from consecutive bullets', ['• a', '• b'], [{ kind: 'list', items: ['a', 'b'] }]],
    [
      'a paragraph closes the list before it',
      ['intro', '• a', '• b', 'middle', '• c', 'end'],
      [
        { kind: 'paragraph', text: 'intro' },
        { kind: 'list', items: ['a', 'b'] },
        { kind: 'paragraph', text: 'middle' },
        { kind: 'list', items: ['c'] },
        { kind: 'paragraph', text: 'end' },
      ],
    ],
    // only "• " with its blank marks a bullet
    ['a bullet sign without blank is text', ['•a', ' • b'], [{ kind: 'paragraph', text: '•a' }, { kind: 'paragraph', text: ' • b' }]],
  ])('%s', (_name, lines, blocks) => {
    expect(manualBlocks(lines)).toEqual(blocks);
  });
});
