// "❓ Ayuda" in the top bar and the panel it opens (a narrow bar shows only the mark; the word stays
// its name and tooltip). The button also answers the help links of the
// whole page; following one ends a running guided tour, which would otherwise cover the panel.

import { useEffect, useState } from 'preact/hooks';

import type { Role } from '../ui/roles';
import './help.css';
import { HELP_PANEL_ID, HelpPanel } from './HelpPanel';
import { listenForHelpLinks } from './helpLink';
import { closeTour } from './tourEngine';

export function HelpButton({ role }: { role: Role }) {
  const [open, setOpen] = useState(false);

  useEffect(
    () =>
      listenForHelpLinks(() => {
        closeTour();
        setOpen(true);
      }),
    [],
  );

  return (
    <>
      <button
        type="button"
        class={open ? 'help-button current' : 'help-button'}
        aria-expanded={open}
        aria-controls={open ? HELP_PANEL_ID : undefined}
        aria-label="Ayuda"
        title="Ayuda"
        onClick={() => setOpen((shown) => !shown)}
      >
        ❓<span class="bar-label"> Ayuda</span>
      </button>
      {open && <HelpPanel role={role} onClose={() => setOpen(false)} />}
    </>
  );
}
