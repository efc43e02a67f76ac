// The "Administración" tab: its sub-tabs and the screen of the chosen one. It is discarded when
// the tab is left, so it opens on "Profesionales" every time. "Ausencias" and "Lista de espera",
// top tabs of the front desk, are sub-tabs here, so Administración's top bar keeps room for names.

import { useState } from 'preact/hooks';

import { TouchedAppointments } from '../appointments/TouchedAppointments';
import type { TouchedAppointment } from '../store';
import { lazy, type Lazy, useLazyComponent } from './lazy';
import type { AdminScreenProps } from '../ui/adminScreen';
import type { Session } from '../ui/session';
import { type TabItem, TabButtons } from '../ui/TabButtons';

export type AdminTab =
  | 'profs'
  | 'insurers'
  | 'types'
  | 'holidays'
  | 'absences'
  | 'waitlist'
  | 'users'
  | 'org'
  | 'activity';

export const ADMIN_TABS: readonly TabItem<AdminTab>[] = [
  { key: 'profs', label: 'Profesionales' },
  { key: 'insurers', label: 'Obras sociales' },
  { key: 'types', label: 'Tipos de turno' },
  { key: 'holidays', label: 'Feriados' },
  { key: 'absences', label: 'Ausencias' },
  { key: 'waitlist', label: 'Lista de espera' },
  { key: 'users', label: 'Usuarios' },
  { key: 'org', label: 'Consultorio y avisos' },
  { key: 'activity', label: 'Registro de actividad' },
];

// Each screen's code arrives when its sub-tab is first opened.
const SCREENS: Record<AdminTab, Lazy<AdminScreenProps>> = {
  profs: lazy(() => import('../practice/ProfessionalsScreen').then((module) => module.ProfessionalsScreen)),
  insurers: lazy(() => import('../practice/InsurersScreen').then((module) => module.InsurersScreen)),
  types: lazy(() => import('../practice/AppointmentTypesScreen').then((module) => module.AppointmentTypesScreen)),
  holidays: lazy(() => import('../practice/HolidaysScreen').then((module) => module.HolidaysScreen)),
  absences: lazy(() =>
    import('../appointments/AbsencesScreen').then(({ AbsencesScreen }) => (props: AdminScreenProps) => (
      <AbsencesScreen session={props.session!} onMoveAppointment={props.onMoveAppointment ?? (() => undefined)} />
    )),
  ),
  waitlist: lazy(() =>
    import('../appointments/WaitlistScreen').then(({ WaitlistScreen }) => (props: AdminScreenProps) => (
      <WaitlistScreen session={props.session!} />
    )),
  ),
  users: lazy(() => import('../identity/UsersScreen').then((module) => module.UsersScreen)),
  org: lazy(() => import('../practice/PracticeSettingsScreen').then((module) => module.PracticeSettingsScreen)),
  activity: lazy(() => import('../identity/ActivityLogScreen').then((module) => module.ActivityLogScreen)),
};

interface AdminContainerProps {
  session: Session;
  /** "Mover" of an appointment a closed day touches: the agenda with its move open. */
  onMoveAppointment?: (appointmentId: string, date: string) => void;
}

export function AdminContainer({ session, onMoveAppointment }: AdminContainerProps) {
  const [tab, setTab] = useState<AdminTab>('profs');
  const touched = (appointments: readonly TouchedAppointment[]) => (
    <TouchedAppointments
      appointments={appointments}
      professionalId={null}
      onMove={onMoveAppointment && ((appointment) => onMoveAppointment(appointment.id, appointment.localDate))}
      lead="En esos días"
    />
  );
  return (
    <div class="admin">
      <div class="subtabs" role="tablist" aria-label="Administración">
        <TabButtons tabs={ADMIN_TABS} current={tab} onPick={setTab} />
      </div>
      <div class="admin-body" role="tabpanel">
        <AdminScreen
          key={tab}
          tab={tab}
          orgId={session.orgId}
          uid={session.user.uid}
          touched={touched}
          session={session}
          onMoveAppointment={onMoveAppointment}
        />
      </div>
    </div>
  );
}

// Keyed by the tab, so each screen starts afresh and loads its own code.
function AdminScreen({ tab, ...props }: AdminScreenProps & { tab: AdminTab }) {
  const Screen = useLazyComponent(SCREENS[tab]);
  return Screen ? <Screen {...props} /> : <p class="muted">Cargando…</p>;
}
