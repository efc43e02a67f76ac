// The free starts the core offers one professional on one day for one type, and the start
// chosen among them. Only the newest request's answer counts, and the chosen start is read as it
// is when the answer arrives. A start belongs to its professional, day and type: changing any of
// them drops it at once, so "Dar turno" never books an old start on another day while the new
// list is on its way, and the starts of another list are not shown even for the one drawing
// before the new list is asked for. Once the dialog is gone no answer acts on it (nor on a
// dialog opened since).

import { useEffect, useRef, useState } from 'preact/hooks';

import { hostCall } from '../store';
import { errorText } from '../ui/errorText';
import { pickStart } from './bookingForm';
import type { FreeStarts } from './TimeGroup';

const NOT_LOADED: FreeStarts = { slots: null, closedReason: '' };

export interface FreeStartsChoice {
  free: FreeStarts;
  chosen: string;
  choose: (start: string) => void;
  /** Asks for the list again (a time someone else just took disappears). */
  reload: () => void;
}

export function useFreeStarts(
  professionalId: string,
  date: string,
  typeId: string,
  /** The time the dialog was opened at, chosen when it is free. */
  preferredTime: string | undefined,
  onError: (text: string) => void,
): FreeStartsChoice {
  const [chosen, setChosen] = useState('');
  const [loaded, setLoaded] = useState<{ list: string; free: FreeStarts } | null>(null);
  const [reloads, setReloads] = useState(0);
  const latestLoad = useRef(0);
  const chosenRef = useRef(chosen);
  chosenRef.current = chosen;
  const listFor = `${professionalId}|${date}|${typeId}`;
  const free = loaded?.list === listFor ? loaded.free : NOT_LOADED;
  const shownList = useRef(listFor);
  useEffect(
    () => () => {
      latestLoad.current = -1;
    },
    [],
  );
  useEffect(() => {
    const request = ++latestLoad.current;
    setLoaded(null);
    if (shownList.current !== listFor) {
      shownList.current = listFor;
      chosenRef.current = '';
      setChosen('');
    }
    if (!professionalId || !date || !typeId) return;
    hostCall('getAvailability', { professionalId, date, typeId })
      .then((data) => {
        if (request !== latestLoad.current) return;
        setLoaded({ list: listFor, free: { slots: data.slots, closedReason: data.closedReason ?? '' } });
        setChosen(pickStart(data.slots, chosenRef.current, preferredTime));
      })
      .catch((failure: unknown) => {
        if (request === latestLoad.current) onError(errorText(failure));
      });
  }, [professionalId, date, typeId, preferredTime, reloads]);
  return { free, chosen, choose: setChosen, reload: () => setReloads((count) => count + 1) };
}
