// The band over the agenda's grid on a day the practice does not open (a national holiday it
// does not work, or a day Administración added), with the day's name. The core is asked whenever
// the day changes and again at each tick of the agenda's clock, so a day closed meanwhile shows
// within half a minute.

import { useEffect, useState } from 'preact/hooks';

import { hostCall } from '../store';
import { useNow } from './agendaClock';

interface ClosedDayBandProps {
  date: string;
  /** Whether appointments not cancelled are still on that day. */
  booked: boolean;
}

export function ClosedDayBand({ date, booked }: ClosedDayBandProps) {
  const now = useNow();
  const [answer, setAnswer] = useState<{ date: string; name: string | null } | null>(null);
  useEffect(() => {
    let alive = true;
    hostCall('closedDay', { date })
      .then((day) => alive && setAnswer(day))
      .catch(() => alive && setAnswer(null));
    return () => {
      alive = false;
    };
  }, [date, now]);
  const name = answer?.date === date ? answer.name : null;
  if (!name) return null;
  return (
    <p class="closed-band agenda-closed" role="note">
      <strong>{name}:</strong> el consultorio no atiende este día.
      {booked && ' Los turnos que quedaron se avisan como cancelados desde 📨 Avisos.'}
    </p>
  );
}
