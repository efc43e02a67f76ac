// "Este equipo": the installation itself rather than the practice — the version that runs and
// whether a newer one exists, and the database's copies: saving one, restoring one, and the
// automatic ones. Administration only; each card fetches its data once when it appears.

import { useEffect, useState } from 'preact/hooks';

import { hostCall } from '../store';
import type { DbInfo } from './contract.gen';
import { useConfirmDialog } from '../ui/ConfirmDialog';
import { DatabaseCard } from './DatabaseCard';
import { COPY_FILTER, formatCopyTime, formatSize, suggestedCopyName } from './copies';
import { errorText } from '../ui/errorText';
import { SUPPORT_PHONE_DISPLAY, SUPPORT_WHATSAPP_URL } from '../ui/support';
import { showToast } from '../ui/toast';
import { appVersion, checkForUpdate, isInstallUnderway, revealInFolder } from './updates';

export const DOWNLOADS_PAGE: string =
  import.meta.env.VITE_QUELVO_DOWNLOADS_PAGE || 'https://quelvo.com.ar/descargas';

export function ThisComputer() {
  return (
    <div class="stack equipo">
      <UpdatesCard />
      <DatabaseCard />
      <BackupsCard />
    </div>
  );
}

// "descargando": the banner's install already runs; its refusal is not a failed check.
type UpdateStatus = 'idle' | 'buscando' | 'aldia' | 'error' | 'descargando';

function UpdatesCard() {
  const [installed, setInstalled] = useState('');
  const [status, setStatus] = useState<UpdateStatus>('idle');
  const [newVersion, setNewVersion] = useState<string | null>(null);
  const [progress, setProgress] = useState<number | null>(null);
  const [error, setError] = useState('');

  useEffect(() => {
    let shown = true;
    appVersion()
      .then((version) => shown && setInstalled(version))
      .catch(() => undefined);
    return () => {
      shown = false;
    };
  }, []);

  const search = async () => {
    setStatus('buscando');
    setError('');
    try {
      const update = await checkForUpdate();
      if (!update) {
        setStatus('aldia');
        return;
      }
      setNewVersion(update.version);
      setStatus('idle');
      setProgress(0);
      // the program restarts when this succeeds
      await update.install((percent) => setProgress(percent));
    } catch (failure) {
      setProgress(null);
      setStatus(isInstallUnderway(failure) ? 'descargando' : 'error');
      setError(errorText(failure));
    }
  };

  return (
    <section class="card">
      <h2>Actualizaciones</h2>
      <p>
        Versión instalada: <strong>{installed}</strong>. Quelvo busca versiones nuevas solo, cada vez
        que se abre con internet.
      </p>
      {progress !== null ? (
        <p>
          Descargando la versión {newVersion}… {progress}% (se reinicia sola al terminar)
        </p>
      ) : (
        <div class="actions">
          <button type="button" disabled={status === 'buscando'} onClick={search}>
            {status === 'buscando' ? 'Buscando…' : 'Buscar actualización'}
          </button>
          {status === 'aldia' && <span class="muted">Está al día ✓</span>}
          <a href={DOWNLOADS_PAGE} target="_blank" rel="noopener noreferrer">
            Página de descargas
          </a>
        </div>
      )}
      {status === 'error' && (
        <p class="error">No se pudo buscar la actualización (¿hay internet?). {error}</p>
      )}
      {status === 'descargando' && <p class="muted">{error}</p>}
    </section>
  );
}

function BackupsCard() {
  const [info, setInfo] = useState<DbInfo | null>(null);
  const [busy, setBusy] = useState(false);
  const confirm = useConfirmDialog();

  useEffect(() => {
    let shown = true;
    hostCall('db_info')
      .then((result) => shown && setInfo(result))
      .catch(() => undefined);
    return () => {
      shown = false;
    };
  }, []);

  const saveCopy = async () => {
    const dest = await hostCall('dialog_save', {
      suggestedName: suggestedCopyName(new Date()),
      filter: COPY_FILTER,
    }).catch((failure: unknown) => {
      showToast(errorText(failure));
      return null;
    });
    if (!dest) return;
    setBusy(true);
    try {
      await hostCall('db_backup', { dest });
      showToast('Copia guardada. Guardala también en un pendrive o en la nube.');
    } catch (failure) {
      showToast(errorText(failure));
    } finally {
      setBusy(false);
    }
  };

  // A copy of the backup folder goes by its listed name; any other by the token of the file the
  // open dialog chose: the page never names a path.
  const restore = async (listedCopy?: string) => {
    let which: { copy: string } | { src: string } | null = listedCopy ? { copy: listedCopy } : null;
    if (which === null) {
      const src = await hostCall('dialog_open', { filter: COPY_FILTER }).catch((failure: unknown) => {
        showToast(errorText(failure));
        return null;
      });
      if (src) which = { src };
    }
    if (!which) return;
    // A press before the card's first reading still warns about every computer on a server.
    const known = info ?? (await hostCall('db_info').catch(() => null));
    const yes = await confirm.ask({
      title: 'Restaurar una copia',
      text: 'Se reemplazan TODOS los datos actuales por los de la copia.',
      note: known?.server
        ? 'Antes se guarda en esta computadora una copia de lo que hay ahora, por las dudas. ' +
          'Todas las computadoras del consultorio vuelven a la pantalla de ingreso.'
        : 'Antes se guarda una copia de lo que hay ahora, por las dudas.',
      ok: 'Restaurar',
      danger: true,
    });
    if (!yes) return;
    setBusy(true);
    try {
      await hostCall('db_restore', which);
    } catch (failure) {
      showToast(errorText(failure));
      setBusy(false);
      return;
    }
    // The core has already signed everybody out; the page boots again on the restored data.
    window.location.reload();
  };

  return (
    <section class="card">
      <h2>Copias de seguridad</h2>
      <p>
        Quelvo hace <strong>una copia automática por día</strong> (se guardan las últimas 14). Igual
        conviene guardar una en un pendrive o en la nube cada tanto: si la computadora se rompe, la
        copia es lo único que salva los datos.
      </p>
      <div class="actions">
        <button type="button" class="primary" disabled={busy} onClick={saveCopy}>
          💾 Guardar una copia…
        </button>
        <button type="button" disabled={busy} onClick={() => restore()}>
          Restaurar desde un archivo…
        </button>
        {info && (
          <button type="button" onClick={() => revealInFolder(info.backupsDir).catch(() => undefined)}>
            Abrir la carpeta de copias
          </button>
        )}
      </div>
      {/* With the data on a server this computer's file is not where they are. */}
      {info && !info.server && (
        <p class="muted small">
          Base de datos: {info.path} ({formatSize(info.size)})
        </p>
      )}
      {info && info.backups.length > 0 && (
        <div class="table-wrap">
          <table class="table">
            <thead>
              <tr>
                <th>Copia automática</th>
                <th>Tamaño</th>
                <th aria-label="Acciones" />
              </tr>
            </thead>
            <tbody>
              {info.backups.map((entry) => (
                <tr key={entry.name}>
                  <td>
                    {entry.name} <span class="muted small">{formatCopyTime(entry.modified)}</span>
                  </td>
                  <td>{formatSize(entry.size)}</td>
                  <td class="row-actions">
                    <button
                      type="button"
                      class="link"
                      disabled={busy}
                      onClick={() => restore(entry.name)}
                    >
                      Restaurar
                    </button>
                  </td>
                </tr>
              ))}
            </tbody>
          </table>
        </div>
      )}
      <p class="muted small">
        ¿Cambiás de computadora? Guardá una copia, instalá Quelvo en la nueva y restaurá ahí la copia
        con «Restaurar desde un archivo…». Soporte: WhatsApp{' '}
        <a href={SUPPORT_WHATSAPP_URL}>{SUPPORT_PHONE_DISPLAY}</a>.
      </p>
      {confirm.dialog}
    </section>
  );
}
