// The card shown instead of the program when the practice's server could not be reached at
// start: nothing can be shown yet, since this computer holds nothing of the practice. It asks
// the connection state every two seconds (the host keeps trying to connect on its own, without
// waiting) and calls `onConnected` once the server answers, so the page opens by itself.

import { useEffect } from 'preact/hooks';

import { followServerState } from '../store';

export function ServerWaitCard({ reason, onConnected }: { reason: string; onConnected: () => void }) {
  useEffect(
    () =>
      followServerState(
        (server) => {
          if (!server?.connected) return true;
          onConnected();
          return false;
        },
        { waitFirst: true },
      ),
    [],
  );

  return (
    <div class="center-screen">
      <div class="card stack message-card" role="alert">
        <h1>Sin conexión con el servidor del consultorio, reintentando…</h1>
        <p>Quelvo se abre solo en cuanto el servidor responda; no hace falta cerrarlo.</p>
        <p class="muted small">{reason}</p>
      </div>
    </div>
  );
}
