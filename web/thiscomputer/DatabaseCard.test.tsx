import { render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';

import { StoreError } from '../store';
import { type HostAnswer, installHost, removeHost, StandInHost } from '../store/standInHost';
import { CommitOutcomeNotice } from './CommitOutcomeNotice';
import { DatabaseCard } from './DatabaseCard';
import { ServerBanner } from './ServerBanner';

// The page's stand-in host answering from `answers`; a command it was given no answer for fails.
function answeringHost(answers: Record<string, HostAnswer>) {
  return installHost(new StandInHost(answers, 'fail'));
}

const LOCAL = { path: '/d/quelvo.db', dir: '/d', size: 1, backupsDir: '/d/copias', backups: [], server: null };
const server = (connected: boolean) => ({
  ...LOCAL,
  server: { host: 'recepcion', port: 5432, database: 'quelvo', connected },
});

let root: HTMLElement;
const settle = () => act(async () => new Promise((done) => setTimeout(done, 0)));
const button = (label: string) =>
  [...root.querySelectorAll('button')].find((b) => b.textContent === label) as HTMLButtonElement | undefined;
const type = (label: string, text: string) => {
  const field = [...root.ownerDocument.querySelectorAll('label.field')].find(
    (l) => l.querySelector('.field-label')?.textContent === label,
  );
  const input = field?.querySelector('input') as HTMLInputElement;
  input.value = text;
  act(() => {
    input.dispatchEvent(new Event('input', { bubbles: true }));
  });
};

beforeEach(() => {
  root = document.createElement('div');
  document.body.appendChild(root);
});

afterEach(() => {
  act(() => render(null, root));
  root.remove();
  removeHost();
});

describe('DatabaseCard', () => {
  it('names where the data are and the connection state', async () => {
    const cases = [
      { info: LOCAL, text: 'Esta computadora (archivo local)', actions: true },
      { info: server(true), text: 'Servidor del consultorio: recepcion:5432/quelvo Conectado', actions: false },
      { info: server(false), text: 'Servidor del consultorio: recepcion:5432/quelvo Sin conexión, reintentando…', actions: false },
    ];
    for (const c of cases) {
      answeringHost({ db_info: () => c.info });
      act(() => render(<DatabaseCard />, root));
      await settle();
      expect(root.textContent).toContain(c.text);
      expect(button('Conectar a un servidor…') !== undefined).toBe(c.actions);
      act(() => render(null, root));
    }
  });

  it('tries the server with what was typed and shows why it failed', async () => {
    const host = answeringHost({
      db_info: () => LOCAL,
      db_server_test: () => {
        throw new StoreError(undefined, 'No pude conectar con el servidor del consultorio: no responde');
      },
    });
    act(() => render(<DatabaseCard />, root));
    await settle();
    act(() => button('Conectar a un servidor…')!.click());
    type('Servidor (nombre o dirección)', ' recepcion ');
    type('Contraseña', 'clave');
    act(() => button('Probar')!.click());
    await settle();
    expect(host.calls.at(-1)?.name).toBe('db_server_test');
    expect(host.calls.at(-1)?.args).toEqual({
      host: 'recepcion',
      port: 5432,
      database: 'quelvo',
      user: 'quelvo',
      password: 'clave',
    });
    expect(document.body.textContent).toContain('No pude conectar con el servidor del consultorio: no responde');

    type('Puerto', '70000');
    act(() => button('Probar')!.click());
    await settle();
    expect(document.body.textContent).toContain('El puerto debe ser un número entre 1 y 65535.');
    expect(host.named('db_server_test')).toHaveLength(1);
    expect(button('Conectar')!.disabled).toBe(true);
  });

  it('connects only after "Probar" showed the certificate, accepting the fingerprint shown', async () => {
    const FINGERPRINT = 'AB:CD:EF:01';
    const host = answeringHost({
      db_info: () => LOCAL,
      db_server_test: () => ({ empty: false, fingerprint: FINGERPRINT }),
      db_server_connect: () => null,
      relaunch: () => null,
    });
    act(() => render(<DatabaseCard />, root));
    await settle();
    act(() => button('Conectar a un servidor…')!.click());
    type('Servidor (nombre o dirección)', 'recepcion');
    expect(button('Conectar')!.disabled).toBe(true);
    act(() => button('Probar')!.click());
    await settle();
    expect(document.body.textContent).toContain(`Huella del certificado del servidor (SHA-256)${FINGERPRINT}`);
    // Another server typed is another certificate: it must be tried again.
    type('Servidor (nombre o dirección)', 'otro');
    expect(document.body.textContent).not.toContain(FINGERPRINT);
    expect(button('Conectar')!.disabled).toBe(true);
    act(() => button('Probar')!.click());
    await settle();
    act(() => button('Conectar')!.click());
    await settle();
    expect(host.named('db_server_connect').at(-1)?.args).toMatchObject({ host: 'otro', fingerprint: FINGERPRINT });
  });
});

describe('ServerBanner', () => {
  it('shows only while the server cannot be reached', async () => {
    for (const [info, shown] of [
      [LOCAL, false],
      [server(true), false],
      [server(false), true],
    ] as const) {
      answeringHost({ db_info: () => info });
      act(() => render(<ServerBanner />, root));
      await settle();
      expect(root.querySelector('.server-banner') !== null).toBe(shown);
      act(() => render(null, root));
    }
  });
});

describe('ServerBanner, told by the host', () => {
  it('shows as soon as the host says the connection dropped, without waiting for its next ask', async () => {
    let connected = true;
    const host = answeringHost({ db_info: () => server(connected) });
    act(() => render(<ServerBanner />, root));
    await settle();
    expect(root.querySelector('.server-banner')).toBeNull();
    connected = false;
    host.push({ type: 'server', connected: false });
    await settle();
    expect(root.querySelector('.server-banner')).not.toBeNull();
    connected = true;
    host.push({ type: 'server', connected: true });
    await settle();
    expect(root.querySelector('.server-banner')).toBeNull();
    act(() => render(null, root));
  });
});

describe('CommitOutcomeNotice', () => {
  it('keeps what became of each lost answer until the person closes it', () => {
    const host = answeringHost({});
    act(() => render(<CommitOutcomeNotice />, root));
    expect(root.querySelector('.commit-outcome')).toBeNull();
    host.push({ type: 'commitOutcome', saved: true, message: 'Se guardó lo que quedó sin respuesta a las 10:42.' });
    host.push({ type: 'commitOutcome', saved: false, message: 'No se guardó lo de las 10:43.' });
    const shown = [...root.querySelectorAll('.commit-outcome')];
    expect(shown.map((notice) => [notice.className, notice.querySelector('span')?.textContent])).toEqual([
      ['commit-outcome saved', 'Se guardó lo que quedó sin respuesta a las 10:42.'],
      ['commit-outcome lost', 'No se guardó lo de las 10:43.'],
    ]);
    act(() => button('Entendido')!.click());
    expect([...root.querySelectorAll('.commit-outcome span')].map((span) => span.textContent)).toEqual([
      'No se guardó lo de las 10:43.',
    ]);
    act(() => render(null, root));
  });
});
