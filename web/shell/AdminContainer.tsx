// The "Administración" tab: its sub-tabs and the screen of the chosen one. It is discarded when
// the tab is left, so it opens on "Profesionales" every time.

import { useState } from 'preact/hooks';

import { ScreenSlot } from './ScreenSlot';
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
  return <ScreenSlot key={tab} name={`admin-${tab}`} />;
}
