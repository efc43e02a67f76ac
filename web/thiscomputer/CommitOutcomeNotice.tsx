// What became of a change whose answer from the practice's server was lost: once the server
// answers again, the core asks it and says "Se guardó …" or "No se guardó …". The notice stays
// until the person closes it, since a toast could come and go while nobody looks.

import { useEffect, useState } from 'preact/hooks';

import { onHostPush } from '../store';

interface Outcome {
  id: number;
  saved: boolean;
  message: string;
}

export function CommitOutcomeNotice() {
  const [outcomes, setOutcomes] = useState<Outcome[]>([]);

  useEffect(() => {
    let next = 0;
    return onHostPush('commitOutcome', ({ saved, message }) =>
      setOutcomes((shown) => [...shown, { id: next++, saved, message }]),
    );
  }, []);

  if (outcomes.length === 0) return null;
  return (
    <div class="commit-outcomes" role="alert">
      {outcomes.map((outcome) => (
        <div key={outcome.id} class={`commit-outcome ${outcome.saved ? 'saved' : 'lost'}`}>
          <span>{outcome.message}</span>
          <button
            type="button"
            onClick={() => setOutcomes((shown) => shown.filter((other) => other.id !== outcome.id))}
          >
            Entendido
          </button>
        </div>
      ))}
    </div>
  );
}
