// The card shown instead of the program when this computer's connection to the practice's server
// was kept by an earlier version, which verified nothing, or when the server showed another
// certificate and the person chose to compare the new one (`changed`): it shows the fingerprint of the
// certificate the server presents, for the person to compare with the one its administrator reads
// on the server, and accepts it once ("Es la misma: aceptarla"); the program then starts again,
// connected and verified. Nothing is sent to the server before that but the request for TLS.

import { useEffect, useState } from 'preact/hooks';

import { hostCall } from '../store';
import { errorText } from '../ui/errorText';
import { Fingerprint } from '../thiscomputer/Fingerprint';

interface Shown {
  host: string;
  port: number;
  database: string;
  fingerprint: string;
}

export function ServerAcceptCard({ changed = false }: { changed?: boolean }) {
  const [shown, setShown] = useState<Shown | null>(null);
  const [error, setError] = useState('');
  const [refused, setRefused] = useState(false);
  const [busy, setBusy] = useState(false);

  const look = () => {
    setError('');
    setShown(null);
    hostCall('db_server_shown', {}).then(setShown, (failure: unknown) => setError(errorText(failure)));
  };
  useEffect(look, []);

  const accept = async () => {
    if (!shown) return;
    setBusy(true);
    setError('');
    try {
      await hostCall('db_server_accept', { fingerprint: shown.fingerprint });
      await hostCall('relaunch', {});
    } catch (failure) {
      setError(errorText(failure));
      setBusy(false);
    }
  };

  return (
    <div class="center-screen">
      <div class="card stack message-card" role="alert">
        <h1>Verificar el servidor del consultorio</h1>
        {changed ? (
          <p>
            El servidor del consultorio muestra un certificado distinto del que esta computadora aceptó. Aceptalo solo si
            quien lo administra te confirma que lo cambió y la huella es la misma que te da.
          </p>
        ) : (
          <p>
            Quelvo ahora verifica que el servidor del consultorio sea el que se configuró, y se lo pregunta una sola vez
            a esta computadora.
          </p>
        )}
        {shown && (
          <div class="fingerprint" role="group" aria-label="Huella del certificado del servidor">
            <span class="field-label">
              Huella del certificado de {shown.host}:{shown.port}/{shown.database} (SHA-256)
            </span>
            <Fingerprint value={shown.fingerprint} />
            <p class="muted small">Comparala con la que te da quien administra el servidor.</p>
          </div>
        )}
        {!shown && !error && <p class="muted">Leyendo el certificado del servidor…</p>}
        {refused && (
          <p class="error" role="status">
            No se aceptó: Quelvo no se conecta a este servidor. Avisale a quien lo administra; la huella distinta puede
            ser otro equipo haciéndose pasar por el servidor.
          </p>
        )}
        {error && (
          <p class="error" role="status">
            {error}
          </p>
        )}
        <div class="actions">
          {shown && !refused && (
            <>
              <button type="button" class="primary" disabled={busy} onClick={() => void accept()}>
                Es la misma: aceptarla
              </button>
              <button type="button" disabled={busy} onClick={() => setRefused(true)}>
                No es la misma
              </button>
            </>
          )}
          {(error || refused) && (
            <button
              type="button"
              disabled={busy}
              onClick={() => {
                setRefused(false);
                look();
              }}
            >
              Volver a leerla
            </button>
          )}
        </div>
      </div>
    </div>
  );
}
