// The "Administración" tab: its sub-tabs and the screen of the chosen one. It is discarded when
// the tab is left, so it opens on "Profesionales" every time.

import { useState } from 'preact/hooks';

import { useLazyComponent } from './lazy';
import { ScreenSlot } from './ScreenSlot';
import { ORG_ID } from './session';
import { type TabItem, TabButtons } from './TabButtons';

export type AdminTab = 'profs' | 'insurers' | 'types' | 'users' | 'org';

export const ADMIN_TABS: readonly TabItem<AdminTab>[] = [
  { key: 'profs', label: 'Profesionales' },
  { key: 'insurers', label: 'Obras sociales' },
  { key: 'types', label: 'Tipos de turno' },
  { key: 'users', label: 'Usuarios' },
  { key: 'org', label: 'Consultorio y avisos' },
];

export function AdminContainer() {
  const [tab, setTab] = useState<AdminTab>('profs');
  return (
    <div class="admin">
      <div class="subtabs" role="tablist" aria-label="Administración">
        <TabButtons tabs={ADMIN_TABS} current={tab} onPick={setTab} />
      </div>
      <div class="admin-body" role="tabpanel">
        <AdminScreen tab={tab} />
      </div>
    </div>
  );
}

// Each administration screen receives the practice id; "Usuarios" also the signed-in person's uid.
function AdminScreen({ tab }: { tab: AdminTab }) {
  if (tab === 'profs') return <ProfessionalsTab />;
  return <ScreenSlot key={tab} name={`admin-${tab}`} />;
}

// The professionals screen's code arrives the first time the tab is opened.
function ProfessionalsTab() {
  const Screen = useLazyComponent(() =>
    import('../practice/ProfessionalsScreen').then((module) => module.ProfessionalsScreen),
  );
  return Screen ? <Screen orgId={ORG_ID} /> : <ScreenSlot name="admin-profs" />;
}
