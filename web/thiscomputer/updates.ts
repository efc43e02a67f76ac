// The page's side of the program's self-update, and the small host services of the
// this-computer screen. The host checks the maker's manifest, downloads, verifies the
// signature and installs; the page offers the update and shows the download's percentage.

import { hostCall, onHostPush, StoreError } from '../store';

export const UPDATE_CHECK_DELAY_MS = 8000;

/** A newer version the maker offers. `install` downloads it, installs it and restarts the
 *  program; it fails with the message to show, and then nothing was installed. */
export interface PendingUpdate {
  version: string;
  notes?: string;
  install: (onProgress?: (percent: number) => void) => Promise<void>;
}

/** True for the host's refusal of an install while another one (the banner's or the
 *  this-computer screen's) runs: "La versión nueva ya se está descargando." */
export function isInstallUnderway(failure: unknown): boolean {
  return failure instanceof StoreError && failure.code === 'failed-precondition';
}

// The host installs the version named, as the check of this run offered it, whatever a later
// check found.
async function install(version: string, onProgress?: (percent: number) => void): Promise<void> {
  // The host computes the percentage of the download, never above 100, and sends none while
  // the length is unknown.
  const stop = onHostPush('updateProgress', (push) => onProgress?.(push.percent));
  try {
    await hostCall('update_install', { version });
  } finally {
    stop();
  }
  await hostCall('relaunch');
}

/** The newer version the maker offers, or null when there is none. */
export async function checkForUpdate(): Promise<PendingUpdate | null> {
  const offer = await hostCall('update_check');
  if (!offer) return null;
  const update: PendingUpdate = {
    version: offer.version,
    install: (onProgress) => install(offer.version, onProgress),
  };
  if (offer.notes !== undefined) update.notes = offer.notes;
  return update;
}

/** Checks once, 8 seconds from now, and hands a found update to `onUpdate`. A failed check
 *  (no internet, a server error, a bad manifest) is ignored without a trace. The returned
 *  function stops the timer if it has not fired. */
export function scheduleUpdateCheck(onUpdate: (update: PendingUpdate) => void): () => void {
  const timer = setTimeout(() => {
    checkForUpdate()
      .then((update) => {
        if (update) onUpdate(update);
      })
      .catch(() => undefined);
  }, UPDATE_CHECK_DELAY_MS);
  return () => clearTimeout(timer);
}

export function appVersion(): Promise<string> {
  return hostCall('app_version');
}

export async function revealInFolder(path: string): Promise<void> {
  await hostCall('reveal_in_folder', { path });
}
