// Screens whose code arrives on demand: drawn once it is there, at once when it already is.
import { options, render, type VNode } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeEach, expect, test } from 'vitest';

import { lazy, useLazyComponent, type Lazy } from './lazy';

let mount: HTMLElement;
// The text of the mount after every drawing of a component, in order.
let drawings: string[] = [];
const previousDiffed = options.diffed;

function Shown({ screen }: { screen: Lazy<{ word: string }> }) {
  const Screen = useLazyComponent(screen);
  return Screen ? <Screen word="agenda" /> : <p>…</p>;
}

const Word = ({ word }: { word: string }) => <p>{word}</p>;

// Lets the fetch's promises and the drawing they cause run.
const settle = () => act(() => new Promise<void>((done) => setTimeout(done, 0)));

beforeEach(() => {
  mount = document.createElement('div');
  drawings = [];
  options.diffed = (vnode: VNode) => {
    previousDiffed?.(vnode);
    if (typeof vnode.type === 'function' && vnode.type === Shown) drawings.push(mount.textContent ?? '');
  };
});
afterEach(() => {
  act(() => render(null, mount));
  options.diffed = previousDiffed;
});

test('code not there yet: nothing in its place, then the screen once it arrives, fetched once', async () => {
  let fetches = 0;
  const screen = lazy(async () => {
    fetches += 1;
    return Word;
  });
  await act(async () => {
    render(
      <>
        <Shown screen={screen} />
        <Shown screen={screen} />
      </>,
      mount,
    );
  });
  await settle();
  expect(drawings[0]).toBe('…');
  expect(mount.textContent).toBe('agendaagenda');
  expect(fetches).toBe(1);
});

test('code fetched ahead is drawn in the first drawing, without an empty one first', async () => {
  const screen = lazy(async () => Word);
  await screen.load();
  act(() => render(<Shown screen={screen} />, mount));
  expect(drawings).toEqual(['agenda']);
});

test('a failed fetch is tried again by the next drawing', async () => {
  let fetches = 0;
  const screen = lazy(async () => {
    fetches += 1;
    if (fetches === 1) throw new Error('sin conexión');
    return Word;
  });
  const quiet = console.error;
  console.error = () => undefined;
  try {
    await act(async () => render(<Shown screen={screen} />, mount));
    await settle();
    expect(mount.textContent).toBe('…');
    act(() => render(null, mount));
    await act(async () => render(<Shown screen={screen} />, mount));
    await settle();
    expect(mount.textContent).toBe('agenda');
    expect(fetches).toBe(2);
  } finally {
    console.error = quiet;
  }
});
