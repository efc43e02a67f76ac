// Small wrappers over the web view's storages. Local storage persists in the data folder; session
// storage survives a reload of the page but starts empty with every run of the program. A storage
// that throws (full, disabled) reads as empty and ignores writes, so no screen has to care.

export interface Prefs {
  get(key: string): string | null;
  set(key: string, value: string | null | undefined): void;
}

function prefsOver(storage: () => Storage): Prefs {
  return {
    get(key) {
      try {
        return storage().getItem(key);
      } catch {
        return null;
      }
    },
    set(key, value) {
      try {
        if (value === null || value === undefined) storage().removeItem(key);
        else storage().setItem(key, value);
      } catch {
        // a preference that cannot be kept is simply not kept
      }
    },
  };
}

export const localPrefs: Prefs = prefsOver(() => window.localStorage);

/**
 * Opens local storage ahead of its first use. The first use in a run holds the page for as long
 * as the web view takes to read it from the data folder (tens of milliseconds on a busy
 * machine); the frame's first drawing reads a preference, so the sign-in screen opens it while
 * it waits for a PIN.
 */
export function openLocalPrefs(): void {
  try {
    void window.localStorage.length;
  } catch {
    // unusable storage reads as empty anyway
  }
}
export const sessionPrefs: Prefs = prefsOver(() => window.sessionStorage);
