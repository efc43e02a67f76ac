// A freed time offered to the waiting list: "N en lista de espera para este horario", and per
// entry (oldest first, as the core fits them) "Ofrecer por WhatsApp", which the core opens with
// the message naming the time, and "Dar el turno", which books the time for that patient and
// takes them off the list in one step. The list follows the waiting list live, so an entry
// offered or taken elsewhere shows so here.

import { useEffect, useState } from 'preact/hooks';

import { errorText } from '../ui/errorText';
import { ReasonButton } from '../ui/ReasonButton';
import { showToast } from '../ui/toast';
import { clockText } from '../ui/practiceTime';
import { hostCall, liveCollection } from '../store';
import type { WaitlistMatch } from './contract.gen';
import { WAITLIST } from './records';

export interface FreedTime {
  professionalId: string;
  startsAt: number;
  /** Minutes the freed time lasts. */
  durationMin: number;
  /** The cancelled appointment's type, which a booking from the list keeps when it has none. */
  typeId?: string | null;
  /** Still held by an appointment (an absence marked before its time): given as an overbook. */
  held?: boolean;
}

interface FreedTimeOffersProps {
  time: FreedTime;
  /** "Dar el turno" for the entry; left out where the time cannot be given from here. */
  onGive?: (entry: WaitlistMatch) => Promise<void>;
  /** Words before the count, e.g. "Se liberó el horario de las 10:00:". */
  heading?: string;
}

export function FreedTimeOffers({ time, onGive, heading }: FreedTimeOffersProps) {
  const list = liveCollection(WAITLIST);
  const [matches, setMatches] = useState<WaitlistMatch[] | null>(null);
  const [failure, setFailure] = useState('');
  const [busy, setBusy] = useState<string | null>(null);
  const startsAt = new Date(time.startsAt).toISOString();

  useEffect(() => {
    let alive = true;
    hostCall('waitlistMatches', { professionalId: time.professionalId, startsAt, durationMin: time.durationMin })
      .then((found) => {
        if (!alive) return;
        setMatches(found);
        setFailure('');
      })
      .catch((problem: unknown) => alive && setFailure(errorText(problem)));
    return () => {
      alive = false;
    };
  }, [time.professionalId, startsAt, time.durationMin, list.data]);

  if (matches === null) return failure ? <p class="error small">{failure}</p> : null;

  const run = async (entry: WaitlistMatch, action: () => Promise<void>) => {
    if (busy) return;
    setBusy(entry.id);
    setFailure('');
    try {
      await action();
    } catch (problem) {
      setFailure(errorText(problem));
    } finally {
      setBusy(null);
    }
  };
  const offer = (entry: WaitlistMatch) =>
    run(entry, async () => {
      await hostCall('waitlistOffer', { id: entry.id, professionalId: time.professionalId, startsAt });
      showToast(`Se abrió WhatsApp con el mensaje para ${entry.patientName}.`);
    });

  return (
    <section class="freed-time" aria-label="Lista de espera para este horario">
      {heading && <p class="small freed-heading">{heading}</p>}
      {time.held && matches.length > 0 && (
        <p class="muted small">El turno del ausente sigue ocupando el horario: se da como sobreturno.</p>
      )}
      {matches.length === 0 ? (
        <p class="muted small freed-none">Nadie de la lista de espera pide este horario.</p>
      ) : (
        <>
          <p class="freed-count">
            <strong>
              {matches.length} en lista de espera para este horario
            </strong>
          </p>
          <ul class="freed-list">
            {matches.map((entry) => {
              const offeredHere = entry.lastOffer !== null && entry.lastOffer.startsAt.toMillis() === time.startsAt;
              return (
                <li key={entry.id} class="freed-entry" data-id={entry.id}>
                  <div class="freed-who">
                    <strong>{entry.patientName}</strong>
                    <span class="muted small">
                      {[entry.professionalName ?? 'Cualquier profesional', entry.typeName, entry.when]
                        .filter(Boolean)
                        .join(' · ')}
                    </span>
                    {entry.note && <span class="small freed-note">{entry.note}</span>}
                    {offeredHere && (
                      <span class="tag offered-tag">Ofrecido a las {clockText(entry.lastOffer!.at.toMillis())}</span>
                    )}
                  </div>
                  <div class="actions freed-actions">
                    <ReasonButton
                      blocked={busy ? 'Esperá un momento…' : entry.offer.whatsapp ? null : entry.offer.note}
                      onClick={() => void offer(entry)}
                    >
                      💬 Ofrecer por WhatsApp
                    </ReasonButton>
                    {onGive && (
                      <ReasonButton
                        class="primary"
                        blocked={busy ? 'Esperá un momento…' : null}
                        onClick={() => void run(entry, () => onGive(entry))}
                      >
                        {busy === entry.id ? 'Dando el turno…' : 'Dar el turno'}
                      </ReasonButton>
                    )}
                  </div>
                </li>
              );
            })}
          </ul>
        </>
      )}
      {failure && (
        <p class="error small" role="alert">
          {failure}
        </p>
      )}
    </section>
  );
}
