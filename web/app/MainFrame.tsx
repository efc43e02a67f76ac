// What a signed-in person sees: the top bar and one screen below it. The frame watches the
// practice document so its name, its suspension and its way of working show at once.

import { useEffect, useState } from 'preact/hooks';

import { HelpButton } from '../help/HelpButton';
import { closeTour } from '../help/tourEngine';
import { TourButton } from '../help/TourButton';
import { roleLabel } from '../ui/roles';
import { hostCall, liveDocument } from '../store';
import { AdminContainer } from './AdminContainer';
import { DemoMark } from '../ui/DemoMark';
import { errorText } from '../ui/errorText';
import { lazy, useLazyComponent } from './lazy';
import { type TabItem, TabButtons } from '../ui/TabButtons';
import { ORG_ID, type FrameTab, type Session, type SessionBase, tourViewKey } from '../ui/session';
import { openLocalPrefs } from '../ui/prefs';
import { SupportLine } from '../ui/SupportLine';
import { showToast } from '../ui/toast';

interface PracticeFields {
  name?: unknown;
  active?: unknown;
  settings?: { soloProfesional?: unknown };
}

export interface PracticeSummary {
  name: string;
  active: boolean;
  solo: boolean;
}

/** The frame's view of the practice; null before the first reading, when missing or unreadable. */
export function practiceSummary(practice: PracticeFields | null | undefined): PracticeSummary | null {
  if (!practice) return null;
  return {
    name: typeof practice.name === 'string' ? practice.name : '',
    active: practice.active !== false,
    solo: practice.settings?.soloProfesional === true,
  };
}

const TABS: readonly TabItem<FrameTab>[] = [
  { key: 'agenda', label: 'Agenda' },
  { key: 'admin', label: 'Administración' },
  { key: 'equipo', label: 'Este equipo' },
  { key: 'pacientes', label: 'Pacientes' },
  { key: 'espera', label: 'Lista de espera' },
  { key: 'ausencias', label: 'Ausencias' },
  { key: 'informes', label: 'Informes' },
];

// The tabs each role sees: Administration all but the waiting list and the absences, which are
// among its sub-tabs; the front desk the agenda, the patients, the waiting list, the absences and
// the reports (the day's cash among them); a professional the agenda and the reports (its own
// visits, figures and cash only).
const ADMIN_TABS: readonly FrameTab[] = ['agenda', 'admin', 'equipo', 'pacientes', 'informes'];
const FRONT_DESK_TABS: readonly FrameTab[] = ['agenda', 'pacientes', 'espera', 'ausencias', 'informes'];
const PROFESSIONAL_TABS: readonly FrameTab[] = ['agenda', 'informes'];

function tabsFor(role: Session['role']): readonly TabItem<FrameTab>[] {
  const shown = role === 'ADMIN' ? ADMIN_TABS : role === 'SECRETARIA' ? FRONT_DESK_TABS : PROFESSIONAL_TABS;
  return TABS.filter((item) => shown.includes(item.key));
}

function endSession(): void {
  hostCall('endSession', {}).catch((failure: unknown) => showToast(errorText(failure)));
}

export function MainFrame({ base, demo = false }: { base: SessionBase; demo?: boolean }) {
  const [tab, setTab] = useState<FrameTab>('agenda');
  // what another screen asked the agenda to show when it opens next
  const [shown, setShown] = useState<ShownAppointment | null>(null);
  const showAppointment = (appointmentId: string, date: string, move = false) => {
    setShown({ appointmentId, date, move });
    setTab('agenda');
  };
  const pickTab = (next: FrameTab) => {
    setShown(null);
    setTab(next);
  };
  const summary = practiceSummary(liveDocument<PracticeFields>(`orgs/${ORG_ID}`));
  const session: Session = { ...base, solo: summary?.solo ?? false };
  // a tour of this frame's screens must not outlive it (sign-out, another person, a suspension)
  useEffect(() => closeTour, []);
  const suspended = summary !== null && !summary.active;
  useEffect(() => {
    if (suspended) closeTour();
  }, [suspended]);

  if (suspended) return <SuspendedScreen />;

  const tabs = tabsFor(session.role);
  const shownTab: FrameTab = tabs.some((item) => item.key === tab) ? tab : 'agenda';
  return (
    <div class="frame">
      <TopBar
        session={session}
        practiceName={summary?.name ?? null}
        demo={demo}
        tabs={tabs}
        tab={shownTab}
        onTab={pickTab}
      />
      <main class="frame-body">
        {shownTab === 'equipo' && (
          <div class="frame-scroll">
            <ThisComputerScreen />
          </div>
        )}
        {shownTab === 'admin' && (
          <AdminContainer
            session={session}
            onMoveAppointment={(appointmentId, date) => showAppointment(appointmentId, date, true)}
          />
        )}
        {shownTab === 'pacientes' && <PatientsTab session={session} onShowAppointment={showAppointment} />}
        {shownTab === 'espera' && (
          <div class="frame-scroll">
            <WaitlistTab session={session} />
          </div>
        )}
        {shownTab === 'ausencias' && (
          <div class="frame-scroll">
            <AbsencesTab
              session={session}
              onMoveAppointment={(appointmentId, date) => showAppointment(appointmentId, date, true)}
            />
          </div>
        )}
        {shownTab === 'informes' && (
          <div class="frame-scroll">
            <ReportsScreen session={session} />
          </div>
        )}
        {shownTab === 'agenda' && (
          // rebuilt from scratch when the way of working or the person's reach changes
          <AgendaScreen
            key={`${session.role}-${session.professionalId ?? ''}-${session.solo}`}
            session={session}
            initial={shown}
          />
        )}
      </main>
    </div>
  );
}

// "Este equipo", loaded the first time it is opened.
const thisComputer = lazy(() => import('../thiscomputer/ThisComputer').then((module) => module.ThisComputer));

function ThisComputerScreen() {
  const ThisComputer = useLazyComponent(thisComputer);
  return ThisComputer ? <ThisComputer /> : <p class="muted">Cargando…</p>;
}

// "Pacientes", loaded the first time it is opened.
const patientsScreen = lazy(() => import('../appointments/PatientsScreen').then((module) => module.PatientsScreen));

function PatientsTab(props: {
  session: Session;
  onShowAppointment: (appointmentId: string, date: string) => void;
}) {
  const PatientsScreen = useLazyComponent(patientsScreen);
  return PatientsScreen ? <PatientsScreen {...props} /> : <p class="muted">Cargando…</p>;
}

interface ShownAppointment {
  appointmentId: string;
  date: string;
  /** The agenda opens with the appointment's move. */
  move?: boolean;
}

// "Lista de espera" and "Ausencias", loaded the first time each is opened.
const waitlistScreen = lazy(() => import('../appointments/WaitlistScreen').then((module) => module.WaitlistScreen));
const absencesScreen = lazy(() => import('../appointments/AbsencesScreen').then((module) => module.AbsencesScreen));

function WaitlistTab({ session }: { session: Session }) {
  const Screen = useLazyComponent(waitlistScreen);
  return Screen ? <Screen session={session} /> : <p class="muted">Cargando…</p>;
}

function AbsencesTab(props: { session: Session; onMoveAppointment: (appointmentId: string, date: string) => void }) {
  const Screen = useLazyComponent(absencesScreen);
  return Screen ? <Screen {...props} /> : <p class="muted">Cargando…</p>;
}

interface TopBarProps {
  session: Session;
  practiceName: string | null;
  demo: boolean;
  tabs: readonly TabItem<FrameTab>[];
  tab: FrameTab;
  onTab: (tab: FrameTab) => void;
}

const myPinButton = lazy(() => import('../identity/MyPinButton').then((module) => module.MyPinButton));

function TopBar({ session, practiceName, demo, tabs, tab, onTab }: TopBarProps) {
  const MyPinButton = useLazyComponent(myPinButton);
  const who = session.user.email || session.user.displayName;
  return (
    <header class="topbar">
      <strong class="product-name">Quelvo</strong>
      {demo && <DemoMark />}
      {practiceName !== null && (
        <span class="practice-name" title={practiceName}>
          {practiceName}
        </span>
      )}
      {tabs.length > 0 && (
        <nav class="tabs" role="tablist" aria-label="Secciones">
          <TabButtons tabs={tabs} current={tab} onPick={onTab} />
        </nav>
      )}
      <span class="topbar-gap" />
      <HelpButton role={session.role} />
      <TourButton viewKey={tourViewKey(tab, session)} uid={session.user.uid} />
      <span class="muted person-line" title={`${who} · ${roleLabel(session.role)}`}>
        {who}
        <span class="person-role"> · {roleLabel(session.role)}</span>
      </span>
      {MyPinButton && <MyPinButton />}
      <button type="button" class="link" onClick={endSession}>
        Cambiar de persona
      </button>
    </header>
  );
}

// The agenda's code arrives on demand, so the sign-in screen never waits for it.
const agendaModule = () => import('../appointments/Agenda');
const agenda = lazy(() => agendaModule().then((module) => module.Agenda));

// Fetches the agenda's code (and opens local storage) while the sign-in screen waits for a PIN,
// so that after the PIN the agenda is drawn in the same drawing as the frame, and then, at the
// next idle moment, has the page draw a made-up day out of sight so the first real one runs
// warmed code and fonts. A failure here is left to the agenda's own load, which reports it. The
// made-up day is drawn once per page: after "Cambiar de persona" the code is warm already.
let warmUpAsked = false;

export function prefetchAgenda(): void {
  agenda.load().catch(() => undefined);
  openLocalPrefs();
  if (warmUpAsked || typeof requestIdleCallback !== 'function') return;
  warmUpAsked = true;
  agendaModule()
    .then((module) => requestIdleCallback(() => module.warmUpDayGrid()))
    .catch(() => undefined);
}

function AgendaScreen({ session, initial }: { session: Session; initial: ShownAppointment | null }) {
  const Agenda = useLazyComponent(agenda);
  return Agenda ? <Agenda session={session} initial={initial} /> : <div class="screen-slot" data-screen="agenda" />;
}

// "Informes", loaded the first time it is opened.
const reportsScreen = lazy(() => import('../appointments/ReportsScreen').then((module) => module.ReportsScreen));

function ReportsScreen({ session }: { session: Session }) {
  const Screen = useLazyComponent(reportsScreen);
  return Screen ? <Screen session={session} /> : <p class="muted">Cargando…</p>;
}

function SuspendedScreen() {
  return (
    <div class="center-screen">
      <div class="card stack message-card">
        <div class="big-mark" aria-hidden="true">
          ⏸️
        </div>
        <h1>El acceso está suspendido</h1>
        <p class="muted">
          El acceso de este consultorio está suspendido. Los datos están guardados y no se perdió nada.
        </p>
        <p class="muted small">
          Consultas: <SupportLine />
        </p>
        <button type="button" class="link" onClick={endSession}>
          Salir
        </button>
      </div>
    </div>
  );
}
