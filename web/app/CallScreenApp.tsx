// The root of the waiting room's screen (`quelvo --sala`, or "📺 Pantalla de sala" from the
// agenda, which opens it in a second window): it asks the core for the store without signing
// anyone in and shows the calls. While the practice's server cannot be reached it says so and
// tries again; when the program opens its data again it starts over.

import '../ui/styles.css';
import '../appointments/agenda.css';

import { useEffect, useState } from 'preact/hooks';

import { CallBoard } from '../appointments/CallBoard';
import { hostCall, onHostPush } from '../store';
import { errorText } from '../ui/errorText';

const RETRY_MS = 5000;

export function CallScreenApp() {
  const [ready, setReady] = useState(false);
  const [waiting, setWaiting] = useState('');

  useEffect(() => {
    let alive = true;
    let timer = 0;
    const stopReload = onHostPush('reload', () => window.location.reload());
    const open = () => {
      hostCall('callScreenBoot', {})
        .then(() => alive && setReady(true))
        .catch((failure: unknown) => {
          if (!alive) return;
          setWaiting(errorText(failure));
          timer = window.setTimeout(open, RETRY_MS);
        });
    };
    open();
    return () => {
      alive = false;
      window.clearTimeout(timer);
      stopReload();
    };
  }, []);

  if (ready) return <CallBoard />;
  return (
    <div class="call-board" data-screen="sala">
      <p class="call-empty">{waiting ? `${waiting} Reintentando…` : 'Abriendo la pantalla de la sala…'}</p>
    </div>
  );
}
