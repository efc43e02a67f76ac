// The eight appointment statuses as the screens show them, and the moves the agenda's buttons
// make from each. The core decides what a move writes; this only chooses the buttons.

export type Status =
  | 'RESERVADO'
  | 'CONFIRMADO'
  | 'EN_SALA'
  | 'EN_ATENCION'
  | 'ATENDIDO'
  | 'AUSENTE'
  | 'CANCELADO_PACIENTE'
  | 'CANCELADO_CONSULTORIO';

const LABELS: Record<Status, string> = {
  RESERVADO: 'Reservado',
  CONFIRMADO: 'Confirmado',
  EN_SALA: 'En sala',
  EN_ATENCION: 'En atención',
  ATENDIDO: 'Atendido',
  AUSENTE: 'Ausente',
  CANCELADO_PACIENTE: 'Canceló el paciente',
  CANCELADO_CONSULTORIO: 'Cancelado',
};

/** The status's label; the text itself for something that is no status. */
export function statusLabel(status: string): string {
  return LABELS[status as Status] ?? status;
}

export function isCancelled(status: string): boolean {
  return status === 'CANCELADO_PACIENTE' || status === 'CANCELADO_CONSULTORIO';
}

export type ActionStyle = 'normal' | 'primary' | 'danger';

export interface StatusAction {
  label: string;
  style: ActionStyle;
  /** The status the button moves to; none for "Mover turno" and "Cancelar turno", which ask first. */
  to: Status | null;
  from: readonly Status[];
  /** Moves that only make sense for today's appointments, or for today's and earlier ones. */
  days?: 'today' | 'untilToday';
}

const CANCELLABLE: readonly Status[] = ['RESERVADO', 'CONFIRMADO', 'EN_SALA', 'AUSENTE'];

// In the order the detail shows them.
export const STATUS_ACTIONS: readonly StatusAction[] = [
  { label: 'Confirmó', style: 'normal', to: 'CONFIRMADO', from: ['RESERVADO'] },
  { label: 'Llegó', style: 'primary', to: 'EN_SALA', from: ['RESERVADO', 'CONFIRMADO', 'AUSENTE'], days: 'today' },
  { label: 'Hacer pasar', style: 'primary', to: 'EN_ATENCION', from: ['EN_SALA'], days: 'today' },
  { label: 'Deshacer llegada', style: 'normal', to: 'CONFIRMADO', from: ['EN_SALA'] },
  { label: 'Finalizar', style: 'primary', to: 'ATENDIDO', from: ['EN_ATENCION'], days: 'today' },
  { label: 'Ausente', style: 'normal', to: 'AUSENTE', from: ['RESERVADO', 'CONFIRMADO'], days: 'untilToday' },
  { label: 'Mover turno', style: 'normal', to: null, from: CANCELLABLE },
  { label: 'Cancelar turno', style: 'danger', to: null, from: CANCELLABLE },
];

/**
 * The buttons for an appointment in `status` on `localDate`, seen on `today` (ISO dates): an
 * arrival, a call in and a finish only on the day itself, an absence not before it.
 */
export function actionsFor(status: string, localDate: string, today: string): StatusAction[] {
  return STATUS_ACTIONS.filter((action) => {
    if (!action.from.includes(status as Status)) return false;
    if (action.days === 'today') return localDate === today;
    if (action.days === 'untilToday') return localDate <= today;
    return true;
  });
}

export const SERIES_MOVE_LABEL = 'Mover este y los siguientes';
export const SERIES_CANCEL_LABEL = 'Cancelar este y los siguientes';

// The buttons of an appointment of a series, after the single appointment's own.
const SERIES_ACTIONS: readonly StatusAction[] = [
  { label: SERIES_MOVE_LABEL, style: 'normal', to: null, from: CANCELLABLE },
  { label: SERIES_CANCEL_LABEL, style: 'danger', to: null, from: CANCELLABLE },
];

/** The series' buttons for an appointment of a series in `status`. */
export function seriesActionsFor(status: string): StatusAction[] {
  return SERIES_ACTIONS.filter((action) => action.from.includes(status as Status));
}
