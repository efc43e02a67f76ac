import { render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { installHost, removeHost, StandInHost, type HostAnswer } from '../store/standInHost';
import { UpdateBanner } from './UpdateBanner';
import { type PendingUpdate, scheduleUpdateCheck, UPDATE_CHECK_DELAY_MS } from './updates';

// Commands without an answer fail, as a host without them would.
const hostAnswering = (answers: Record<string, HostAnswer>) => installHost(new StandInHost(answers, 'fail'));

let root: HTMLElement;

beforeEach(() => {
  root = document.createElement('div');
  document.body.appendChild(root);
});

afterEach(() => {
  act(() => render(null, root));
  root.remove();
  removeHost();
  vi.useRealTimers();
});

describe('scheduleUpdateCheck', () => {
  it('checks once, 8 seconds later, and hands over the update found', async () => {
    vi.useFakeTimers();
    const host = hostAnswering({ update_check: () => ({ version: '1.0.2', notes: 'Más rápida' }) });
    const found: PendingUpdate[] = [];
    scheduleUpdateCheck((update) => found.push(update));
    await vi.advanceTimersByTimeAsync(UPDATE_CHECK_DELAY_MS - 1);
    expect(host.names()).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(host.names()).toEqual(['update_check']);
    expect(found.map((update) => [update.version, update.notes])).toEqual([['1.0.2', 'Más rápida']]);
    await vi.advanceTimersByTimeAsync(10 * UPDATE_CHECK_DELAY_MS);
    expect(host.names()).toEqual(['update_check']);
  });

  it('says nothing when the check fails or finds nothing, and can be cancelled', async () => {
    vi.useFakeTimers();
    const errors = vi.spyOn(console, 'error');
    const host = hostAnswering({
      update_check: () => {
        throw new Error('No se pudo conectar con el servidor de actualizaciones.');
      },
    });
    const found: PendingUpdate[] = [];
    scheduleUpdateCheck((update) => found.push(update));
    const cancel = scheduleUpdateCheck((update) => found.push(update));
    cancel();
    await vi.advanceTimersByTimeAsync(UPDATE_CHECK_DELAY_MS);
    expect(host.names()).toEqual(['update_check']);
    expect(found).toEqual([]);
    expect(errors).not.toHaveBeenCalled();
  });
});

describe('UpdateBanner', () => {
  const update = (install: PendingUpdate['install']): PendingUpdate => ({ version: '1.0.2', install });
  const button = (label: string) =>
    [...root.querySelectorAll('button')].find((b) => b.textContent === label) as HTMLButtonElement;

  it('offers the version, shows the percentages, and brings the offer back with the error', async () => {
    let report: (percent: number) => void = () => {};
    let fail: (error: Error) => void = () => {};
    const install = (onProgress?: (percent: number) => void) => {
      report = onProgress ?? report;
      return new Promise<void>((_, reject) => (fail = reject));
    };
    act(() => render(<UpdateBanner update={update(install)} onClose={() => {}} />, root));
    expect(root.textContent).toBe(
      '🎉 Hay una versión nueva de Quelvo (1.0.2). Se instala en un minuto y no se pierde nada.Actualizar ahoraMás tarde',
    );
    expect(root.querySelector('strong')?.textContent).toBe('1.0.2');
    expect(root.querySelector('[role=status]')).not.toBeNull();

    act(() => button('Actualizar ahora').click());
    expect(root.textContent).toBe('Descargando la versión 1.0.2… 0% (Quelvo se reinicia solo)');
    act(() => report(57));
    expect(root.textContent).toBe('Descargando la versión 1.0.2… 57% (Quelvo se reinicia solo)');

    await act(async () => fail(new Error('La actualización no está firmada con la clave de Quelvo.')));
    expect(root.querySelector('.error')?.textContent).toBe('La actualización no está firmada con la clave de Quelvo.');
    expect(button('Actualizar ahora')).toBeDefined();
  });

  it('"Más tarde" closes it', () => {
    const onClose = vi.fn();
    act(() => render(<UpdateBanner update={update(() => Promise.resolve())} onClose={onClose} />, root));
    act(() => button('Más tarde').click());
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it('installing listens to the host progress pushes and relaunches when done', async () => {
    const host = hostAnswering({ update_check: () => ({ version: '1.0.2' }), update_install: () => null, relaunch: () => null });
    const { checkForUpdate } = await import('./updates');
    const found = await checkForUpdate();
    expect(found?.notes).toBeUndefined();
    const percents: number[] = [];
    const installing = found!.install((percent) => percents.push(percent));
    host.push({ type: 'updateProgress', percent: 40 } as { type: string });
    await installing;
    host.push({ type: 'updateProgress', percent: 90 } as { type: string });
    expect(percents).toEqual([40]);
    expect(host.names()).toEqual(['update_check', 'update_install', 'relaunch']);
  });

  it('installs the version it names, whatever a later check found', async () => {
    let offered = '1.0.2';
    const host = hostAnswering({
      update_check: () => ({ version: offered }),
      update_install: () => null,
      relaunch: () => null,
    });
    const { checkForUpdate } = await import('./updates');
    const banner = await checkForUpdate();
    offered = '1.0.3';
    await checkForUpdate();
    await banner!.install();
    expect(host.names()).toEqual(['update_check', 'update_check', 'update_install', 'relaunch']);
    expect(host.calls[2]!.args).toEqual({ version: '1.0.2' });
  });
});
