// Whether the component is still on screen: an answer that arrives after it is gone acts on
// nothing.

import { useEffect, useRef } from 'preact/hooks';

export function useAlive(): { readonly current: boolean } {
  const alive = useRef(true);
  useEffect(
    () => () => {
      alive.current = false;
    },
    [],
  );
  return alive;
}
