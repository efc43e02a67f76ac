// "▶ Recorrido guiado" in the top bar: starts the tour that fits the screen shown, during the
// person's first 30 days on this computer. A narrow bar shows only the mark (see .bar-label).

import { localPrefs } from '../ui/prefs';
import type { TourViewKey } from '../ui/session';
import { startTour } from './tourEngine';
import { tourPeriodOpen } from './tourPeriod';
import { TOURS } from './tourScripts';

export function TourButton({ viewKey, uid }: { viewKey: TourViewKey | null; uid: string }) {
  // Read at every drawing: the period may close while the frame is open, and its start is
  // stored the first time a tour is offered.
  if (viewKey === null || !tourPeriodOpen(localPrefs, uid, new Date())) return null;
  return (
    <button
      type="button"
      class="tour-button"
      aria-label="Recorrido guiado"
      title="Recorrido guiado"
      onClick={() => startTour(TOURS[viewKey])}
    >
      ▶<span class="bar-label"> Recorrido guiado</span>
    </button>
  );
}
