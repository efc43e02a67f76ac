import { render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { StoreError } from '../store';
import { installHost, passTime, removeHost, StandInHost } from '../store/standInHost';
import { DesktopApp } from './DesktopApp';

const REASON = 'No hay conexión con el servidor del consultorio. connection refused';
const SERVER = { host: 'recepcion', port: 5432, database: 'quelvo' };
const info = (connected: boolean) => ({
  path: '/d/quelvo.db',
  dir: '/d',
  size: 1,
  backupsDir: '/d/copias',
  backups: [],
  server: { ...SERVER, connected },
});

let root: HTMLElement;
const flush = () => passTime(0);
const wait = passTime;

beforeEach(() => {
  vi.useFakeTimers();
  root = document.createElement('div');
  document.body.appendChild(root);
});

afterEach(() => {
  act(() => render(null, root));
  root.remove();
  removeHost();
  vi.useRealTimers();
});

describe('start-up while the practice server is out of reach', () => {
  it('says it is retrying, and opens by itself once the server answers', async () => {
    let reachable = false;
    const host = installHost(
      new StandInHost(
        {
          boot: () => {
            if (!reachable) throw new StoreError('server-unavailable', REASON);
            return { practiceExists: false, hasOwner: false, user: null, practiceName: null, demo: false };
          },
          db_info: () => info(reachable),
        },
        'pending',
      ),
    );
    act(() => render(<DesktopApp />, root));
    await flush();
    expect(root.textContent).toContain('Sin conexión con el servidor del consultorio, reintentando…');
    expect(root.textContent).toContain(REASON);
    expect(root.textContent).not.toContain('No se pudo abrir la base de datos');

    await wait(4100); // two looks at the connection, still down: no second boot
    expect(host.names().filter((name) => name === 'boot')).toHaveLength(1);
    expect(root.textContent).toContain('reintentando…');

    reachable = true;
    await wait(2000);
    await flush();
    expect(host.names().filter((name) => name === 'boot')).toHaveLength(2);
    expect(root.textContent).not.toContain('reintentando…');
  });

  it('keeps the error card for any other failure at start', async () => {
    const host = installHost(
      new StandInHost(
        {
          boot: () => {
            throw new StoreError(undefined, 'Error de la base local: file is not a database');
          },
          db_info: () => info(true),
        },
        'pending',
      ),
    );
    act(() => render(<DesktopApp />, root));
    await flush();
    expect(root.textContent).toContain('No se pudo abrir la base de datos');
    await wait(5000);
    expect(host.names().filter((name) => name === 'boot')).toHaveLength(1);
  });
});

describe('start-up on a server an earlier version connected to without verifying it', () => {
  const FINGERPRINT = '10:A7:50:97:69:7F';
  const shown = { ...SERVER, fingerprint: FINGERPRINT };
  const start = (answers: Record<string, () => unknown>) => {
    const host = installHost(
      new StandInHost(
        {
          boot: () => {
            throw new StoreError('server-not-accepted', 'Esta computadora todavía no aceptó el certificado');
          },
          db_info: () => info(false),
          db_server_shown: () => shown,
          db_server_accept: () => null,
          relaunch: () => null,
          ...answers,
        },
        'pending',
      ),
    );
    act(() => render(<DesktopApp />, root));
    return host;
  };
  // The boot's answer, then the card's reading of the certificate.
  const settle = async () => {
    await flush();
    await flush();
  };
  const button = (label: string) =>
    [...root.querySelectorAll('button')].find((b) => b.textContent === label) as HTMLButtonElement | undefined;

  it('shows the fingerprint once, accepts that one, and starts again', async () => {
    const host = start({});
    await settle();
    expect(root.textContent).toContain(`Huella del certificado de recepcion:5432/quelvo (SHA-256)${FINGERPRINT}`);
    expect(root.querySelector('.server-banner')).toBeNull();
    act(() => button('Es la misma: aceptarla')!.click());
    await settle();
    expect(host.named('db_server_accept').at(-1)?.args).toEqual({ fingerprint: FINGERPRINT });
    expect(host.names().at(-1)).toBe('relaunch');
  });

  it('accepts nothing when it is not the same, and says why a reading failed', async () => {
    let reachable = false;
    const host = start({
      db_server_shown: () => {
        if (!reachable) throw new StoreError(undefined, 'No pude conectar con el servidor del consultorio: no responde.');
        return shown;
      },
    });
    await settle();
    expect(root.textContent).toContain('No pude conectar con el servidor del consultorio: no responde.');
    reachable = true;
    act(() => button('Volver a leerla')!.click());
    await settle();
    act(() => button('No es la misma')!.click());
    expect(root.textContent).toContain('No se aceptó: Quelvo no se conecta a este servidor.');
    expect(button('Es la misma: aceptarla')).toBeUndefined();
    expect(host.named('db_server_accept')).toHaveLength(0);
  });
});

describe('start-up on a server that shows another certificate', () => {
  it('offers to compare the new fingerprint, and accepts it only when told', async () => {
    const REFUSED =
      'El servidor no es el que se configuró: su certificado no es el que esta computadora aceptó. No se le envió la contraseña.';
    const host = installHost(
      new StandInHost(
        {
          boot: () => {
            throw new StoreError('server-unavailable', REFUSED);
          },
          db_info: () => info(false),
          db_server_change_certificate: () => null,
          db_server_shown: () => ({ ...SERVER, fingerprint: 'AA:BB' }),
        },
        'pending',
      ),
    );
    act(() => render(<DesktopApp />, root));
    await flush();
    expect(root.textContent).toContain(REFUSED);
    const compare = [...root.querySelectorAll('button')].find((b) => b.textContent === 'Comparar la huella del certificado nuevo');
    act(() => compare!.click());
    await flush();
    await flush();
    expect(root.textContent).toContain('muestra un certificado distinto del que esta computadora aceptó');
    expect(root.textContent).toContain('AA:BB');
    expect(host.named('db_server_accept')).toHaveLength(0);
  });
});

// The start to the sign-in screen: each call is made in the drawing that needs it, never a frame
// later (a starting window's frames are slow, and each wait showed in the start's time).
describe('start-up to the sign-in screen', () => {
  // Runs what waits on promises only: no timer and no frame.
  async function promisesOnly() {
    for (let round = 0; round < 20; round += 1) await Promise.resolve();
  }

  it('asks for the boot and the sign-in screen\'s people together, without waiting for a frame', async () => {
    const host = installHost(
      new StandInHost({
        boot: () => ({ practiceExists: true, hasOwner: true, user: null, practiceName: 'Consultorio', demo: false }),
        signInCandidates: () => [{ id: 'u1', fullName: 'Marta Recepción', role: 'SECRETARIA', dueno: false }],
        'store.get': () => ({ id: 'local', path: 'orgs/local', exists: true, data: { name: 'Consultorio' } }),
      }),
    );
    render(<DesktopApp />, root);
    expect(host.names().slice(0, 2)).toEqual(['boot', 'signInCandidates']);
    await promisesOnly();
    expect(root.textContent).toContain('Marta');
    // the screen took what was read with the boot instead of asking again
    expect(host.named('signInCandidates')).toHaveLength(1);
  });
});
