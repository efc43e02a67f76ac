// The help panel: questions and a short manual for the signed-in person's role, searched as one
// types. It floats at the top right over the page without blocking it. Each opening builds it
// afresh, so it starts on the questions with an empty search.

import { useEffect, useLayoutEffect, useMemo, useRef, useState } from 'preact/hooks';

import { useFocusReturn } from '../ui/focusTrap';
import { isPutAway } from '../ui/putAway';
import type { Role } from '../ui/roles';
import { SupportLine } from '../ui/SupportLine';
import { TabButtons } from '../ui/TabButtons';
import { manualBlocks } from './manualBlocks';
import { answersStartOpen, helpIndex, searchHelp } from './search';
import { modalOpen } from './tourEngine';
import type { FaqEntry, ManualSection } from './topics';

type HelpTab = 'faq' | 'manual';

export const NO_FAQ_MATCH = 'No encontramos nada con esa búsqueda. Probá con otra palabra o mirá el manual.';
export const NO_MANUAL_MATCH = 'No encontramos nada con esa búsqueda.';

export const HELP_PANEL_ID = 'qv-help-panel';

export function HelpPanel({ role, onClose }: { role: Role; onClose: () => void }) {
  const [search, setSearch] = useState('');
  const [tab, setTab] = useState<HelpTab>('faq');
  const index = useMemo(() => helpIndex(role), [role]);
  const matches = useMemo(() => searchHelp(index, search), [index, search]);
  const searchField = useRef<HTMLInputElement>(null);
  const onCloseRef = useRef(onClose);
  onCloseRef.current = onClose;

  // Focused in the drawing that shows the panel, so the first key typed lands in the search
  // however busy the page is with what it draws behind it.
  useLayoutEffect(() => searchField.current?.focus(), []);
  useEffect(() => {
    // Escape belongs to what lies above the panel when there is something: a dialog, or a tour,
    // which marks the key as taken.
    const onKey = (event: KeyboardEvent) => {
      if (isPutAway(panel.current)) return;
      if (event.key === 'Escape' && !event.defaultPrevented && !modalOpen()) onCloseRef.current();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, []);
  // closing gives the focus back to what had it (the help button)
  const panel = useRef<HTMLElement>(null);
  useFocusReturn(panel);

  const tabs = [
    { key: 'faq' as const, label: `Preguntas frecuentes (${matches.faq.length})` },
    { key: 'manual' as const, label: `Manual (${matches.manual.length})` },
  ];
  return (
    <section id={HELP_PANEL_ID} ref={panel} class="help-panel" role="dialog" aria-labelledby="qv-help-title" tabIndex={-1}>
      <div class="help-head">
        <h2 id="qv-help-title">Ayuda</h2>
        <button type="button" class="link help-close" aria-label="Cerrar" onClick={onClose}>
          ✕
        </button>
      </div>
      <input
        ref={searchField}
        type="text"
        class="help-search"
        placeholder="Buscá: turno, sala, avisos, usuario…"
        aria-label="Buscar en la ayuda"
        autoComplete="off"
        spellcheck={false}
        value={search}
        onInput={(event) => setSearch(event.currentTarget.value)}
      />
      <div class="help-tabs" role="tablist" aria-label="Ayuda">
        <TabButtons tabs={tabs} current={tab} onPick={setTab} />
      </div>
      <div class="help-body" role="tabpanel">
        {tab === 'faq' ? (
          <FaqList entries={matches.faq} open={answersStartOpen(search, matches.faq.length)} />
        ) : (
          <Manual sections={matches.manual} />
        )}
      </div>
      <p class="help-foot muted small">
        ¿No encontrás lo que buscás? Escribinos por <SupportLine />.
      </p>
    </section>
  );
}

// An item keeps whatever the person did to it; the rule only decides how items are drawn when
// the set of matches changes it (a fourth match closes them all).
function FaqList({ entries, open }: { entries: FaqEntry[]; open: boolean }) {
  if (entries.length === 0) return <p class="muted help-empty">{NO_FAQ_MATCH}</p>;
  return (
    <div class="help-faq">
      {entries.map((entry) => (
        <details key={entry.q} class="help-item" open={open}>
          <summary>{entry.q}</summary>
          <p>{entry.a}</p>
        </details>
      ))}
    </div>
  );
}

function Manual({ sections }: { sections: ManualSection[] }) {
  if (sections.length === 0) return <p class="muted help-empty">{NO_MANUAL_MATCH}</p>;
  return (
    <div class="help-manual">
      {sections.map((section) => (
        <article key={section.id} class="help-section">
          <h3>{section.title}</h3>
          {manualBlocks(section.body).map((block, position) =>
            block.kind === 'paragraph' ? (
              <p key={position}>{block.text}</p>
            ) : (
              <ul key={position}>
                {block.items.map((item, at) => (
                  <li key={at}>{item}</li>
                ))}
              </ul>
            ),
          )}
        </article>
      ))}
    </div>
  );
}
