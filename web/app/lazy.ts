// A component whose code is fetched the first time it is drawn, so the first stage of the
// program never waits for it. Until it arrives nothing is drawn in its place.

import type { ComponentType } from 'preact';
import { useEffect, useState } from 'preact/hooks';

export function useLazyComponent<P>(
  load: () => Promise<ComponentType<P>>,
): ComponentType<P> | null {
  const [component, setComponent] = useState<{ value: ComponentType<P> } | null>(null);
  useEffect(() => {
    let alive = true;
    load()
      .then((value) => {
        if (alive) setComponent({ value });
      })
      .catch((failure: unknown) => console.error(failure));
    return () => {
      alive = false;
    };
    // the loader is fixed for the life of the component
  }, []);
  return component ? component.value : null;
}
