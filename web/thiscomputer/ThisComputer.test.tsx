import { render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';

import { StoreError } from '../store';
import { installHost, removeHost, StandInHost, type HostAnswer } from '../store/standInHost';
import { ThisComputer } from './ThisComputer';

const INFO = {
  path: '/datos/quelvo.db',
  dir: '/datos',
  size: 1572864,
  backupsDir: '/datos/copias',
  backups: [{ name: 'quelvo-2026-03-07.db', size: 300, modified: 1772900000 }],
};

// Commands without an answer fail, as a host without them would.
const hostAnswering = (answers: Record<string, HostAnswer>) => installHost(new StandInHost(answers, 'fail'));

let root: HTMLElement;
const settle = () => act(async () => new Promise((done) => setTimeout(done, 0)));
const button = (label: string) =>
  [...root.querySelectorAll('button')].find((b) => b.textContent === label) as HTMLButtonElement | undefined;

beforeEach(() => {
  root = document.createElement('div');
  document.body.appendChild(root);
});

afterEach(() => {
  act(() => render(null, root));
  root.remove();
  removeHost();
});

describe('ThisComputer', () => {
  it('without db_info it keeps the two actions and drops the folder, the database line and the table', async () => {
    hostAnswering({
      app_version: () => '1.0.1',
      db_info: () => {
        throw new Error('La base está cerrada.');
      },
    });
    act(() => render(<ThisComputer />, root));
    await settle();
    expect(root.textContent).toContain('Versión instalada: 1.0.1. Quelvo busca versiones nuevas solo');
    expect(button('💾 Guardar una copia…')).toBeDefined();
    expect(button('Restaurar desde un archivo…')).toBeDefined();
    expect(button('Abrir la carpeta de copias')).toBeUndefined();
    expect(root.querySelector('table')).toBeNull();
    expect(root.textContent).not.toContain('Base de datos:');
  });

  it('lists the copies with their sizes, and a cancelled confirmation restores nothing', async () => {
    const host = hostAnswering({ app_version: () => '1.0.1', db_info: () => INFO });
    act(() => render(<ThisComputer />, root));
    await settle();
    expect(root.textContent).toContain('Base de datos: /datos/quelvo.db (1.5 MB)');
    expect(root.querySelector('tbody td:nth-child(2)')?.textContent).toBe('1 KB');

    act(() => button('Restaurar')!.click());
    await settle();
    expect(document.querySelector('.modal')?.textContent).toContain('Restaurar una copia');
    act(() => button('Cancelar')!.click());
    await settle();
    expect(document.querySelector('.modal')).toBeNull();
    expect(host.names()).not.toContain('db_restore');
    expect(button('💾 Guardar una copia…')!.disabled).toBe(false);
    expect(button('Restaurar')!.disabled).toBe(false);
  });

  it('with the data on a server it does not name this computer\'s file as the database', async () => {
    const server = { host: 'recepcion', port: 5432, database: 'quelvo', connected: true };
    hostAnswering({ app_version: () => '1.0.1', db_info: () => ({ ...INFO, server }) });
    act(() => render(<ThisComputer />, root));
    await settle();
    expect(root.textContent).toContain('Servidor del consultorio: recepcion:5432/quelvo');
    expect(root.textContent).not.toContain('/datos/quelvo.db');
  });

  it('a restore pressed before the card has read where the data is still warns every computer of a server', async () => {
    const server = { host: 'recepcion', port: 5432, database: 'quelvo', connected: true };
    let pressed = false;
    hostAnswering({
      app_version: () => '1.0.1',
      // the readings made when the screen opens never come back
      db_info: () => (pressed ? { ...INFO, server } : new Promise(() => undefined)),
      dialog_open: () => '/pendrive/copia.db',
    });
    act(() => render(<ThisComputer />, root));
    await settle();
    pressed = true;
    act(() => button('Restaurar desde un archivo…')!.click());
    await settle();
    expect(document.querySelector('.modal')?.textContent).toContain(
      'Todas las computadoras del consultorio vuelven a la pantalla de ingreso.',
    );
  });

  it('says it is up to date, shows the download, and prefixes a failed install', async () => {
    let found: { version: string } | null = null;
    let failInstall: (error: Error) => void = () => {};
    const host = hostAnswering({
      app_version: () => '1.0.1',
      db_info: () => INFO,
      update_check: () => found,
      update_install: () => new Promise((_, reject) => (failInstall = reject)),
    });
    act(() => render(<ThisComputer />, root));
    await settle();

    act(() => button('Buscar actualización')!.click());
    expect(button('Buscando…')!.disabled).toBe(true);
    await settle();
    expect(root.textContent).toContain('Buscar actualizaciónEstá al día ✓');

    found = { version: '1.0.2' };
    act(() => button('Buscar actualización')!.click());
    await settle();
    expect(root.textContent).toContain('Descargando la versión 1.0.2… 0% (se reinicia sola al terminar)');
    act(() => host.push({ type: 'updateProgress', percent: 42 }));
    expect(root.textContent).toContain('Descargando la versión 1.0.2… 42% (se reinicia sola al terminar)');

    await act(async () => failInstall(new Error('La firma de la actualización no es válida. No se instaló nada.')));
    await settle();
    expect(root.querySelector('p.error')?.textContent).toBe(
      'No se pudo buscar la actualización (¿hay internet?). La firma de la actualización no es válida. No se instaló nada.',
    );
    expect(button('Buscar actualización')).toBeDefined();
    expect(host.names()).not.toContain('relaunch');
  });

  it('a refused second install says the new version is already downloading, not that the check failed', async () => {
    const host = hostAnswering({
      app_version: () => '1.0.1',
      db_info: () => INFO,
      update_check: () => ({ version: '1.0.2' }),
      update_install: () => {
        throw new StoreError('failed-precondition', 'La versión nueva ya se está descargando.');
      },
    });
    act(() => render(<ThisComputer />, root));
    await settle();
    act(() => button('Buscar actualización')!.click());
    await settle();
    expect(root.querySelector('p.error')).toBeNull();
    expect(root.textContent).not.toContain('¿hay internet?');
    expect(root.querySelector('p.muted:last-child')?.textContent).toBe('La versión nueva ya se está descargando.');
    expect(button('Buscar actualización')!.disabled).toBe(false);
    expect(host.names()).not.toContain('relaunch');
  });
});
