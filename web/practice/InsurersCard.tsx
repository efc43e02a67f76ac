// The professional editor's insurers card: which of the practice's insurers the professional
// accepts, each with its copay and notes.

import type { ComponentChildren } from 'preact';
import { useState } from 'preact/hooks';

import type { AcceptedInsurerRecord } from './contract.gen';
import type { InsurerRow } from './professionals';

interface InsurersCardProps {
  insurers: readonly InsurerRow[];
  accepted: Record<string, AcceptedInsurerRecord>;
  onAccepted: (accepted: Record<string, AcceptedInsurerRecord>) => void;
}

export function InsurersCard({ insurers, accepted, onAccepted }: InsurersCardProps) {
  // Entries of insurers no longer active stay in the record untouched, out of sight.
  const offered = insurers.filter((insurer) => insurer.active === true);
  const tick = (insurer: InsurerRow, ticked: boolean) => {
    const next = { ...accepted };
    if (ticked) next[insurer.id] = { name: insurer.name ?? '', copay: 0 };
    else delete next[insurer.id];
    onAccepted(next);
  };
  const changeEntry = (id: string, change: Partial<AcceptedInsurerRecord>) =>
    onAccepted({ ...accepted, [id]: { ...accepted[id], ...change } as AcceptedInsurerRecord });

  return (
    <section class="card stack">
      <h3>Obras sociales que atiende</h3>
      {offered.length === 0 ? (
        <p class="muted">Primero cargá obras sociales en la pestaña “Obras sociales”.</p>
      ) : (
        <div class="insurer-lines">
          {offered.map((insurer) => {
            const entry = accepted[insurer.id];
            return (
              <InsurerLine key={insurer.id} name={insurer.name ?? insurer.id} ticked={entry !== undefined} onTick={(ticked) => tick(insurer, ticked)}>
                {entry && (
                  <>
                    <CopayField copay={entry.copay} onCopay={(copay) => changeEntry(insurer.id, { copay })} />
                    <label class="field">
                      <span class="field-label">Nota para secretaría</span>
                      <input
                        type="text"
                        value={entry.notes ?? ''}
                        placeholder="Ej: pedir bono, solo primera vez"
                        onInput={(event) => changeEntry(insurer.id, { notes: event.currentTarget.value })}
                      />
                    </label>
                  </>
                )}
              </InsurerLine>
            );
          })}
        </div>
      )}
    </section>
  );
}

interface InsurerLineProps {
  name: string;
  ticked: boolean;
  onTick: (ticked: boolean) => void;
  children?: ComponentChildren;
}

function InsurerLine({ name, ticked, onTick, children }: InsurerLineProps) {
  return (
    <div class={ticked ? 'insurer-line ticked' : 'insurer-line'}>
      <label class="check insurer-name">
        <input type="checkbox" checked={ticked} onChange={(event) => onTick(event.currentTarget.checked)} />
        <span>{name}</span>
      </label>
      {children}
    </div>
  );
}

// The field is left to the browser while typing: an emptied field counts as 0 without a "0"
// jumping into it. A value that is not a number goes as such, and the core names the insurer.
function CopayField({ copay, onCopay }: { copay: number | undefined; onCopay: (copay: number) => void }) {
  const [initial] = useState(() => (copay === undefined ? '' : String(copay)));
  return (
    <label class="field copay-field">
      <span class="field-label">Copago ($)</span>
      <input
        type="number"
        min={0}
        step={100}
        defaultValue={initial}
        onInput={(event) => {
          const input = event.currentTarget;
          onCopay(input.value === '' ? 0 : input.valueAsNumber);
        }}
      />
    </label>
  );
}
