// The agenda's clock: the current instant, read again every 30 seconds. Only the parts that
// show the time (the now line, waiting minutes, "Hoy", the notice chosen by the time) follow it,
// so a tick redraws them and no appointment card.

import { createContext } from 'preact';
import { useContext, useEffect, useState } from 'preact/hooks';

export const TICK_MS = 30_000;

export class AgendaClock {
  private current = Date.now();
  private readonly listeners = new Set<() => void>();

  now(): number {
    return this.current;
  }

  /** Reads the time again and tells every follower. */
  tick(): void {
    this.current = Date.now();
    this.listeners.forEach((listener) => listener());
  }

  follow(listener: () => void): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  /** Ticks every TICK_MS until the returned function is called. */
  start(): () => void {
    const timer = setInterval(() => this.tick(), TICK_MS);
    return () => clearInterval(timer);
  }
}

export const AgendaClockContext = createContext<AgendaClock | null>(null);

/** The agenda clock's instant; the calling component draws again at every tick. */
export function useNow(): number {
  const clock = useContext(AgendaClockContext);
  const [, redraw] = useState(0);
  useEffect(() => clock?.follow(() => redraw((count) => count + 1)), [clock]);
  return clock ? clock.now() : Date.now();
}
