// "Base de datos" in "Este equipo": where this computer keeps the practice's data (its own file,
// or the practice's server with a live state), and for Administración connecting to a server
// or moving this computer's data into an empty one. Both end by starting Quelvo again, which
// then opens the server. The password is typed, sent once and never shown again.

import { useEffect, useState } from 'preact/hooks';

import { type DbServer, followServerState, hostCall } from '../store';
import { errorText } from '../ui/errorText';
import { Modal } from '../ui/Modal';
import { showToast } from '../ui/toast';
import { Fingerprint } from './Fingerprint';


type Action = 'connect' | 'move';

export function DatabaseCard() {
  const [server, setServer] = useState<DbServer | null | undefined>(undefined);
  const [action, setAction] = useState<Action | null>(null);

  // On this computer's own file it is asked once: nothing changes while the program runs.
  useEffect(() => followServerState(setServer), []);

  return (
    <section class="card" aria-labelledby="qv-base-de-datos">
      <h2 id="qv-base-de-datos">Base de datos</h2>
      {server === undefined ? (
        <p class="muted">Consultando…</p>
      ) : server === null ? (
        <p>Esta computadora (archivo local)</p>
      ) : (
        <p>
          Servidor del consultorio: <strong>{`${server.host}:${server.port}/${server.database}`}</strong>{' '}
          <span class={server.connected ? 'server-state ok' : 'server-state down'} role="status">
            {server.connected ? 'Conectado' : 'Sin conexión, reintentando…'}
          </span>
        </p>
      )}
      {server === null && (
        <>
          <p class="muted small">
            Con varias computadoras en el consultorio, los datos van en un servidor de la red (PostgreSQL) y
            cada computadora se conecta a él.
          </p>
          <div class="actions">
            <button type="button" onClick={() => setAction('connect')}>
              Conectar a un servidor…
            </button>
            <button type="button" onClick={() => setAction('move')}>
              Pasar los datos de esta computadora al servidor…
            </button>
          </div>
        </>
      )}
      {action && <ServerDialog action={action} onClose={() => setAction(null)} />}
    </section>
  );
}

interface ServerForm {
  host: string;
  port: string;
  database: string;
  user: string;
  password: string;
}

const EMPTY_FORM: ServerForm = { host: '', port: '5432', database: 'quelvo', user: 'quelvo', password: '' };

function serverArgs(form: ServerForm, fingerprint?: string) {
  return {
    host: form.host.trim(),
    port: Number(form.port),
    database: form.database.trim(),
    user: form.user.trim(),
    password: form.password,
    ...(fingerprint ? { fingerprint } : {}),
  };
}

function ServerDialog({ action, onClose }: { action: Action; onClose: () => void }) {
  const [form, setForm] = useState<ServerForm>(EMPTY_FORM);
  const [busy, setBusy] = useState(false);
  const [tested, setTested] = useState('');
  // The fingerprint of the certificate "Probar" showed; connecting accepts it.
  const [fingerprint, setFingerprint] = useState('');
  const [error, setError] = useState('');
  const move = action === 'move';

  const field = (key: keyof ServerForm) => ({
    value: form[key],
    onInput: (event: Event) => {
      setForm({ ...form, [key]: (event.currentTarget as HTMLInputElement).value });
      setTested('');
      setFingerprint('');
    },
  });

  const badPort = !/^\d{1,5}$/.test(form.port) || Number(form.port) < 1 || Number(form.port) > 65535;

  const run = async (step: () => Promise<void>) => {
    if (badPort) {
      setError('El puerto debe ser un número entre 1 y 65535.');
      return;
    }
    setBusy(true);
    setError('');
    try {
      await step();
    } catch (failure) {
      setError(errorText(failure));
    } finally {
      setBusy(false);
    }
  };

  const probe = () =>
    run(async () => {
      setFingerprint('');
      const { empty, fingerprint: shown } = await hostCall('db_server_test', serverArgs(form));
      setFingerprint(shown);
      setTested(
        empty
          ? 'Conexión correcta. El servidor todavía no tiene datos de un consultorio.'
          : 'Conexión correcta. El servidor ya tiene los datos del consultorio.',
      );
    });

  const save = () =>
    run(async () => {
      if (move) {
        const { summary } = await hostCall('db_server_move', serverArgs(form, fingerprint));
        showToast(summary);
      } else {
        await hostCall('db_server_connect', serverArgs(form, fingerprint));
        showToast('Conexión guardada. Quelvo se abre de nuevo conectado al servidor.');
      }
      await hostCall('relaunch');
    });

  const footer = (
    <div class="actions">
      <button type="button" disabled={busy} onClick={probe}>
        Probar
      </button>
      <button type="button" class="primary" disabled={busy || !fingerprint} onClick={save}>
        {move ? 'Pasar los datos' : 'Conectar'}
      </button>
      <button type="button" disabled={busy} onClick={onClose}>
        Cancelar
      </button>
    </div>
  );

  return (
    <Modal
      title={move ? 'Pasar los datos de esta computadora al servidor' : 'Conectar a un servidor'}
      footer={footer}
      onClose={onClose}
      escapeCloses={!busy}
    >
      <div class="stack">
        {move && (
          <p class="muted small">
            Solo se pasan a un servidor vacío. El archivo de esta computadora queda guardado como copia en la
            carpeta de copias.
          </p>
        )}
        <div class="form-row">
          <label class="field">
            <span class="field-label">Servidor (nombre o dirección)</span>
            <input type="text" autoComplete="off" {...field('host')} />
          </label>
          <label class="field">
            <span class="field-label">Puerto</span>
            <input type="text" inputMode="numeric" autoComplete="off" {...field('port')} />
          </label>
        </div>
        <div class="form-row">
          <label class="field">
            <span class="field-label">Base de datos</span>
            <input type="text" autoComplete="off" {...field('database')} />
          </label>
          <label class="field">
            <span class="field-label">Usuario</span>
            <input type="text" autoComplete="off" {...field('user')} />
          </label>
          <label class="field">
            <span class="field-label">Contraseña</span>
            <input type="password" autoComplete="new-password" {...field('password')} />
          </label>
        </div>
        {!fingerprint && !tested && (
          <p class="muted small">
            Tocá «Probar»: Quelvo muestra la huella del certificado del servidor para que la compares con la que te
            da quien lo administra, antes de conectar.
          </p>
        )}
        {tested && (
          <p class="muted" role="status">
            ✓ {tested}
          </p>
        )}
        {fingerprint && (
          <div class="fingerprint" role="group" aria-label="Huella del certificado del servidor">
            <span class="field-label">Huella del certificado del servidor (SHA-256)</span>
            <Fingerprint value={fingerprint} />
            <p class="muted small">
              Comparala con la que te da quien administra el servidor. Si es la misma, {move ? '«Pasar los datos»' : '«Conectar»'}{' '}
              la acepta y desde entonces esta computadora solo se conecta a ese servidor; si no, no sigas y avisale.
            </p>
          </div>
        )}
        {error && (
          <p class="error" role="alert">
            {error}
          </p>
        )}
      </div>
    </Modal>
  );
}
