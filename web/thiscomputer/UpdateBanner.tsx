// The offer of a newer version, fixed at the bottom of the window. "Actualizar ahora" downloads
// and installs it (the program restarts by itself); "Más tarde" drops it until the next start.

import { useState } from 'preact/hooks';

import { errorText } from '../ui/errorText';
import type { PendingUpdate } from './updates';

interface UpdateBannerProps {
  update: PendingUpdate;
  onClose: () => void;
}

export function UpdateBanner({ update, onClose }: UpdateBannerProps) {
  const [progress, setProgress] = useState<number | null>(null);
  const [error, setError] = useState('');

  const installNow = () => {
    setProgress(0);
    update.install((percent) => setProgress(percent)).catch((failure: unknown) => {
      setProgress(null);
      setError(errorText(failure));
    });
  };

  return (
    <div class="update-banner" role="status">
      {progress !== null ? (
        <span>
          Descargando la versión {update.version}… {progress}% (Quelvo se reinicia solo)
        </span>
      ) : (
        <>
          <span>
            🎉 Hay una versión nueva de Quelvo (<strong>{update.version}</strong>). Se instala en un
            minuto y no se pierde nada.
          </span>
          {error && <span class="error">{error}</span>}
          <button type="button" class="primary" onClick={installNow}>
            Actualizar ahora
          </button>
          <button type="button" onClick={onClose}>
            Más tarde
          </button>
        </>
      )}
    </div>
  );
}
