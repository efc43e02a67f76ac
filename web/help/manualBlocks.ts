// How a manual section's lines are drawn: consecutive bullet lines ("• …") make one list, any
// other line is a paragraph of its own and ends the list before it.

export type ManualBlock = { kind: 'paragraph'; text: string } | { kind: 'list'; items: string[] };

const BULLET = '• ';

export function manualBlocks(lines: readonly string[]): ManualBlock[] {
  const blocks: ManualBlock[] = [];
  for (const line of lines) {
    if (!line.startsWith(BULLET)) {
      blocks.push({ kind: 'paragraph', text: line });
      continue;
    }
    const item = line.slice(BULLET.length);
    const last = blocks[blocks.length - 1];
    if (last?.kind === 'list') last.items.push(item);
    else blocks.push({ kind: 'list', items: [item] });
  }
  return blocks;
}
