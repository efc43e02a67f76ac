// "Informes": the month's "Prestaciones por obra social" and the day's cash ("Caja del día") for
// everyone, and, for Administración and the professionals, "Estadísticas" beside them. The chosen
// sub-tab's screen is drawn anew each time it is picked.

import { useState } from 'preact/hooks';

import type { Session } from '../ui/session';
import { type TabItem, TabButtons } from '../ui/TabButtons';
import { CashScreen } from './CashScreen';
import { InsurerReportScreen } from './InsurerReportScreen';
import { StatisticsScreen } from './StatisticsScreen';

type ReportTab = 'prestaciones' | 'caja' | 'estadisticas';

const TABS: readonly TabItem<ReportTab>[] = [
  { key: 'prestaciones', label: 'Prestaciones por obra social' },
  { key: 'caja', label: 'Caja del día' },
  { key: 'estadisticas', label: 'Estadísticas' },
];

// The figures are Administración's and each professional's own; the front desk bills and takes
// payments.
function tabsFor(session: Session): readonly TabItem<ReportTab>[] {
  return session.role === 'SECRETARIA' ? TABS.filter((tab) => tab.key !== 'estadisticas') : TABS;
}

export function ReportsScreen({ session }: { session: Session }) {
  const [tab, setTab] = useState<ReportTab>('prestaciones');
  return (
    <div class="stack reports">
      <div class="subtabs" role="tablist" aria-label="Informes">
        <TabButtons tabs={tabsFor(session)} current={tab} onPick={setTab} />
      </div>
      <div role="tabpanel">
        {tab === 'prestaciones' && <InsurerReportScreen session={session} />}
        {tab === 'caja' && <CashScreen session={session} />}
        {tab === 'estadisticas' && <StatisticsScreen session={session} />}
      </div>
    </div>
  );
}
