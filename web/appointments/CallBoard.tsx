// The waiting room's screen, seen by the patients who wait: the last patients called in ("Pérez,
// J." → "Consultorio 2"), the newest large, with a chime when one is called, and nothing else —
// no names in full, no times of appointments, no buttons. It follows the calls live, so a
// professional's "Hacer pasar" on any computer of the practice shows here at once.

import { useEffect, useRef, useState } from 'preact/hooks';

import { liveCollection, limit, orderBy, Timestamp } from '../store';
import { clockText } from '../ui/practiceTime';
import { CALLS } from './records';

interface Call {
  id: string;
  name?: string;
  room?: string;
  at?: unknown;
}

const SHOWN = 6;
const CLAUSES = [orderBy('at', 'desc'), limit(SHOWN)];
// How long the newest call stands out after it arrives.
const FRESH_MS = 20_000;

/** Two soft tones, made here: the screen needs no sound file. */
export function chime(): void {
  const Context = window.AudioContext ?? (window as { webkitAudioContext?: typeof AudioContext }).webkitAudioContext;
  if (!Context) return;
  const context = new Context();
  const start = context.currentTime + 0.05;
  [659.25, 880].forEach((frequency, index) => {
    const oscillator = context.createOscillator();
    const gain = context.createGain();
    oscillator.type = 'sine';
    oscillator.frequency.value = frequency;
    const at = start + index * 0.45;
    gain.gain.setValueAtTime(0.0001, at);
    gain.gain.exponentialRampToValueAtTime(0.35, at + 0.04);
    gain.gain.exponentialRampToValueAtTime(0.0001, at + 0.9);
    oscillator.connect(gain).connect(context.destination);
    oscillator.start(at);
    oscillator.stop(at + 1);
  });
  window.setTimeout(() => void context.close(), 2500);
}

export function CallBoard() {
  const calls = liveCollection<Call>(CALLS, CLAUSES);
  const [now, setNow] = useState(Date.now());
  useEffect(() => {
    const timer = window.setInterval(() => setNow(Date.now()), 1000);
    return () => window.clearInterval(timer);
  }, []);

  // A call that arrives after the screen first drew rings; the ones already there do not.
  const heard = useRef<Set<string> | null>(null);
  useEffect(() => {
    if (calls.loading) return;
    const ids = calls.data.map((call) => call.id);
    if (heard.current === null) {
      heard.current = new Set(ids);
      return;
    }
    const fresh = ids.filter((id) => !heard.current!.has(id));
    ids.forEach((id) => heard.current!.add(id));
    if (fresh.length > 0) chime();
  }, [calls.data, calls.loading]);

  const [newest, ...earlier] = calls.data;
  const newestAt = newest?.at instanceof Timestamp ? newest.at.toMillis() : 0;
  const fresh = newest !== undefined && now - newestAt < FRESH_MS;
  return (
    <div class="call-board" data-screen="sala">
      <header class="call-head">
        <span class="call-title">Sala de espera</span>
        <span class="call-clock">{clockText(now)}</span>
      </header>
      {newest === undefined ? (
        <p class="call-empty">{calls.loading ? '' : 'Cuando te llamen, vas a ver tu nombre acá.'}</p>
      ) : (
        <>
          <div class={`call-now${fresh ? ' fresh' : ''}`} role="status" aria-live="assertive" data-id={newest.id}>
            <span class="call-name">{newest.name}</span>
            <span class="call-arrow" aria-hidden="true">
              →
            </span>
            <span class="call-room">{newest.room}</span>
          </div>
          {earlier.length > 0 && (
            <ol class="call-earlier" aria-label="Llamados anteriores">
              {earlier.map((call) => (
                <li key={call.id} data-id={call.id}>
                  <span class="call-name">{call.name}</span>
                  <span class="call-arrow" aria-hidden="true">
                    →
                  </span>
                  <span class="call-room">{call.room}</span>
                </li>
              ))}
            </ol>
          )}
        </>
      )}
    </div>
  );
}
