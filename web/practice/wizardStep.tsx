// What the setup wizard's steps share: the step's heading and the keyboard placed in its first
// field when it appears.

import type { ComponentChildren } from 'preact';
import { useEffect, useRef } from 'preact/hooks';

/** Puts the keyboard in the step's first field when the step appears. */
export function useFocusOnShow<T extends HTMLElement>() {
  const ref = useRef<T>(null);
  useEffect(() => ref.current?.focus(), []);
  return ref;
}

export function StepHeading({ title, children }: { title: string; children?: ComponentChildren }) {
  return (
    <div class="wizard-head">
      <h1>{title}</h1>
      {children}
    </div>
  );
}
