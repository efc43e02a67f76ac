// The day's sheet waits for an idle moment, unless a print request comes first.
import { render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeEach, expect, test, vi } from 'vitest';

import { drawWaitingSheets, useIdleDrawing, usePrintRoot } from './printRoot';

let mount: HTMLElement;
let drawings = 0;

function Sheet({ text }: { text: string }) {
  const host = usePrintRoot('test-sheet');
  useIdleDrawing(
    host,
    () => {
      drawings += 1;
      return <p>{text}</p>;
    },
    [text],
  );
  return null;
}

const show = (text: string) => act(() => render(<Sheet text={text} />, mount));
const sheetText = () => document.querySelector('.test-sheet')?.textContent ?? null;
const idle = () =>
  act(() => {
    vi.runAllTimers();
  });

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'requestIdleCallback', 'cancelIdleCallback'] });
  mount = document.createElement('div');
  drawings = 0;
});
afterEach(() => {
  act(() => render(null, mount));
  vi.useRealTimers();
});

test('the sheet is drawn at the next idle moment, not with the screen', () => {
  show('lunes');
  expect(sheetText()).toBe('');
  idle();
  expect(sheetText()).toBe('lunes');
});

test('a change before the idle moment is drawn once, as it stands then', () => {
  show('lunes');
  show('martes');
  idle();
  expect(sheetText()).toBe('martes');
  expect(drawings).toBe(1);
});

test('a print request draws the waiting sheet at once, and the idle moment does not draw it again', () => {
  show('lunes');
  drawWaitingSheets();
  expect(sheetText()).toBe('lunes');
  idle();
  expect(drawings).toBe(1);
});

test('a sheet gone before the idle moment is never drawn', () => {
  show('lunes');
  act(() => render(null, mount));
  idle();
  drawWaitingSheets();
  expect(drawings).toBe(0);
  expect(document.querySelector('.test-sheet')).toBeNull();
});

test('drawing the sheet ends no timer of the page that shares its idle callback’s number', () => {
  let fired = false;
  const timer = window.setTimeout(() => {
    fired = true;
  }, 10);
  const idle: (() => void)[] = [];
  vi.stubGlobal('requestIdleCallback', (task: () => void) => idle.push(task) && timer);
  vi.stubGlobal('cancelIdleCallback', () => undefined);
  try {
    show('lunes');
    act(() => idle.forEach((task) => task()));
    expect(sheetText()).toBe('lunes');
    vi.advanceTimersByTime(20);
    expect(fired).toBe(true);
  } finally {
    act(() => render(null, mount));
    vi.unstubAllGlobals();
  }
});
