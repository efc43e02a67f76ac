// "Informes": the month's "Prestaciones por obra social" for everyone, and, for Administración and
// the professionals, "Estadísticas" beside it as a second sub-tab. The chosen sub-tab's screen is
// drawn anew each time it is picked.

import { useState } from 'preact/hooks';

import type { Session } from '../ui/session';
import { type TabItem, TabButtons } from '../ui/TabButtons';
import { InsurerReportScreen } from './InsurerReportScreen';
import { StatisticsScreen } from './StatisticsScreen';

type ReportTab = 'prestaciones' | 'estadisticas';

const TABS: readonly TabItem<ReportTab>[] = [
  { key: 'prestaciones', label: 'Prestaciones por obra social' },
  { key: 'estadisticas', label: 'Estadísticas' },
];

export function ReportsScreen({ session }: { session: Session }) {
  const [tab, setTab] = useState<ReportTab>('prestaciones');
  // The front desk bills; the figures are Administración's and each professional's own.
  const figures = session.role !== 'SECRETARIA';
  if (!figures) return <InsurerReportScreen session={session} />;
  return (
    <div class="stack reports">
      <div class="subtabs" role="tablist" aria-label="Informes">
        <TabButtons tabs={TABS} current={tab} onPick={setTab} />
      </div>
      <div role="tabpanel">
        {tab === 'prestaciones' ? <InsurerReportScreen session={session} /> : <StatisticsScreen session={session} />}
      </div>
    </div>
  );
}
