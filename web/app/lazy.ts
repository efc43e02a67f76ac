// A component whose code is fetched the first time it is drawn, so the first stage of the
// program never waits for it. Until it arrives nothing is drawn in its place; once it has
// arrived (fetched ahead, or drawn before) it is drawn in the very first drawing, without
// waiting a frame for an effect.

import type { ComponentType } from 'preact';
import { useEffect, useState } from 'preact/hooks';

export interface Lazy<P> {
  /** Fetches the code once; every later call answers with the same component. */
  load(): Promise<ComponentType<P>>;
  /** The component if its code has arrived, else null. */
  ready(): ComponentType<P> | null;
}

export function lazy<P>(importer: () => Promise<ComponentType<P>>): Lazy<P> {
  let loading: Promise<ComponentType<P>> | null = null;
  let arrived: ComponentType<P> | null = null;
  return {
    load() {
      loading ??= importer().then(
        (component) => (arrived = component),
        (failure: unknown) => {
          loading = null; // a later drawing tries again
          throw failure;
        },
      );
      return loading;
    },
    ready: () => arrived,
  };
}

export function useLazyComponent<P>(component: Lazy<P>): ComponentType<P> | null {
  const [shown, setShown] = useState<{ value: ComponentType<P> } | null>(() => {
    const value = component.ready();
    return value ? { value } : null;
  });
  useEffect(() => {
    if (shown) return undefined;
    let alive = true;
    component
      .load()
      .then((value) => {
        if (alive) setShown({ value });
      })
      .catch((failure: unknown) => console.error(failure));
    return () => {
      alive = false;
    };
    // the component is fixed for the life of the caller
  }, []);
  return shown ? shown.value : null;
}
