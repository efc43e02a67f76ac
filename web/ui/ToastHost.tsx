// Shows the texts raised with showToast, one at a time, at the bottom centre of the window.
// Placed once, at the root; a new toast replaces the shown one and starts its time again.

import { useEffect, useState } from 'preact/hooks';
import { TOAST_EVENT, TOAST_MS } from './toast';

export function ToastHost() {
  const [text, setText] = useState('');
  const [shown, setShown] = useState(false);

  useEffect(() => {
    let timer: ReturnType<typeof setTimeout> | undefined;
    const onToast = (event: Event) => {
      const detail = (event as CustomEvent<unknown>).detail;
      setText(typeof detail === 'string' ? detail : String(detail));
      setShown(true);
      clearTimeout(timer);
      timer = setTimeout(() => setShown(false), TOAST_MS);
    };
    window.addEventListener(TOAST_EVENT, onToast);
    return () => {
      window.removeEventListener(TOAST_EVENT, onToast);
      clearTimeout(timer);
    };
  }, []);

  // Always in the page, so the status region exists before the first message and fades both ways.
  return (
    <div class={shown ? 'toast shown' : 'toast'} role="status" aria-live="polite">
      {text}
    </div>
  );
}
