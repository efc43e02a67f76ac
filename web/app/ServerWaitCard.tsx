// The card shown instead of the program when the practice's server could not be reached at
// start: nothing can be shown yet, since this computer holds nothing of the practice. It asks
// the connection state every two seconds (the host keeps trying to connect on its own, without
// waiting) and calls `onConnected` once the server answers, so the page opens by itself.

import { useEffect, useState } from 'preact/hooks';

import { followServerState, hostCall } from '../store';
import { errorText } from '../ui/errorText';

// The start of the refusal of a server that shows a certificate other than the accepted one.
const NOT_THE_CONFIGURED = 'El servidor no es el que se configuró';

// `onChangeCertificate` is called once the person chose to compare the fingerprint of the
// certificate a server that showed another one presents now (its administrator may have
// replaced it).
export function ServerWaitCard({
  reason,
  onConnected,
  onChangeCertificate,
}: {
  reason: string;
  onConnected: () => void;
  onChangeCertificate: () => void;
}) {
  const [error, setError] = useState('');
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

  const notOurs = reason.startsWith(NOT_THE_CONFIGURED);
  return (
    <div class="center-screen">
      <div class="card stack message-card" role="alert">
        {notOurs ? (
          <>
            <h1>Quelvo no se conectó al servidor del consultorio</h1>
            <p>{reason}</p>
            <p class="muted small">
              Quelvo sigue probando y se abre solo si vuelve a responder el servidor que esta computadora aceptó.
            </p>
          </>
        ) : (
          <>
            <h1>Sin conexión con el servidor del consultorio, reintentando…</h1>
            <p>Quelvo se abre solo en cuanto el servidor responda; no hace falta cerrarlo.</p>
            <p class="muted small">{reason}</p>
          </>
        )}
        {notOurs && (
          <div class="actions">
            <button
              type="button"
              onClick={() =>
                hostCall('db_server_change_certificate', {}).then(onChangeCertificate, (failure: unknown) =>
                  setError(errorText(failure)),
                )
              }
            >
              Comparar la huella del certificado nuevo
            </button>
          </div>
        )}
        {error && (
          <p class="error" role="status">
            {error}
          </p>
        )}
      </div>
    </div>
  );
}
