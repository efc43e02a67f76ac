// The activity record as the screen reads it: what each action is called, the kinds the filter
// offers, and a short line of what an entry's details say. What is recorded, and whether the
// record is whole, is the core's.

import type { ActivityCheck, ActivityEntry } from './contract.gen';
import { clockText, practiceDate } from '../ui/practiceTime';

const ACTIONS: Record<string, string> = {
  'signIn.ok': 'Ingresó',
  'signIn.wrongPin': 'PIN incorrecto al ingresar',
  'signIn.locked': 'Quedó bloqueado por PIN incorrectos',
  'signIn.refused': 'Intentó ingresar durante un bloqueo',
  'pin.change': 'Cambió su PIN',
  'pin.wrongCurrent': 'PIN actual incorrecto en «Mi PIN»',
  'pin.upgrade': 'Los PIN se guardaron con el resguardo nuevo',
  'patient.create': 'Registró un paciente',
  'patient.update': 'Corrigió los datos de un paciente',
  'patient.view': 'Abrió la ficha de un paciente',
  'patient.delete': 'Borró un paciente',
  'appointment.create': 'Dio un turno',
  'appointment.move': 'Reprogramó un turno',
  'appointment.cancel': 'Canceló un turno',
  'appointment.status': 'Cambió el estado de un turno',
  'appointment.update': 'Cambió un turno',
  'appointment.coverage': 'Cargó la cobertura de un turno',
  'payment.create': 'Cobró',
  'payment.void': 'Anuló un cobro',
  'payment.update': 'Cambió un cobro',
  'payment.delete': 'Borró un cobro',
  'cash.close': 'Cerró la caja',
  'appointment.delete': 'Borró un turno',
  'member.create': 'Agregó una persona',
  'member.role': 'Cambió el rol de una persona',
  'member.activate': 'Reactivó a una persona',
  'member.deactivate': 'Desactivó a una persona',
  'member.update': 'Cambió los datos de una persona',
  'member.pinReset': 'Le puso un PIN nuevo a una persona',
  'member.unlock': 'Desbloqueó a una persona',
  'practice.settings': 'Cambió los datos del consultorio',
  'catalog.professional.create': 'Agregó un profesional',
  'catalog.professional.update': 'Cambió un profesional',
  'catalog.insurer.create': 'Agregó una obra social',
  'catalog.insurer.update': 'Cambió una obra social',
  'catalog.appointmentType.create': 'Agregó un tipo de turno',
  'catalog.appointmentType.update': 'Cambió un tipo de turno',
  'calendar.close': 'Cerró un día',
  'calendar.reopen': 'Volvió a abrir un día cerrado',
  'calendar.holidayOpen': 'Abrió un feriado',
  'calendar.holidayClose': 'Volvió a cerrar un feriado',
  'report.export': 'Exportó un informe',
  'data.copy': 'Guardó una copia de los datos',
  'data.restore': 'Restauró una copia de los datos',
};

export const actionLabel = (action: string) => ACTIONS[action] ?? action;

/** The filter's kinds: the first part of the actions they gather. */
export const ACTIVITY_KINDS: readonly { value: string; label: string }[] = [
  { value: '', label: 'Todo' },
  { value: 'signIn', label: 'Ingresos' },
  { value: 'pin', label: 'PIN propios' },
  { value: 'patient', label: 'Pacientes' },
  { value: 'appointment', label: 'Turnos' },
  { value: 'member', label: 'Usuarios' },
  { value: 'practice', label: 'Datos del consultorio' },
  { value: 'catalog', label: 'Profesionales, obras sociales y tipos' },
  { value: 'calendar', label: 'Feriados y días cerrados' },
  { value: 'payment', label: 'Cobros' },
  { value: 'cash', label: 'Cierres de caja' },
  { value: 'report', label: 'Informes' },
  { value: 'data', label: 'Copias y restauraciones' },
];

/** "07/03/2026 13:13" in the practice's zone. */
export function entryTime(entry: ActivityEntry): string {
  const millis = entry.at.toMillis();
  const [year, month, day] = practiceDate(millis).split('-');
  return `${day}/${month}/${year} ${clockText(millis)}`;
}

const FIELD_NAMES: Record<string, string> = {
  firstName: 'nombre',
  lastName: 'apellido',
  fullName: 'nombre',
  phoneE164: 'celular',
  email: 'email',
  insurerName: 'obra social',
  insurerId: 'obra social',
  plan: 'plan',
  memberNumber: 'afiliado',
  isPrivate: 'particular',
  whatsappOptInAt: 'WhatsApp',
  role: 'rol',
  active: 'activo',
  professionalId: 'profesional',
  status: 'estado',
  startsAt: 'horario',
  name: 'nombre',
  orderNumber: 'orden',
  token: 'token',
  authorization: 'autorización',
  voided: 'anulado',
  voidReason: 'motivo',
};

function shown(value: unknown): string {
  if (value === null || value === undefined || value === '') return '—';
  if (typeof value === 'boolean') return value ? 'sí' : 'no';
  if (typeof value === 'object' && value !== null && 'toMillis' in value) {
    const millis = (value as { toMillis: () => number }).toMillis();
    const [year, month, day] = practiceDate(millis).split('-');
    return `${day}/${month}/${year} ${clockText(millis)}`;
  }
  if (typeof value === 'object') return '…';
  return String(value);
}

const asRecord = (value: unknown): Record<string, unknown> =>
  value !== null && typeof value === 'object' && !Array.isArray(value) ? (value as Record<string, unknown>) : {};

/** "30 segundos", "2 minutos", "1 hora". */
export function durationText(seconds: number): string {
  if (seconds < 60) return `${seconds} segundos`;
  if (seconds < 3600) return seconds === 60 ? '1 minuto' : `${Math.round(seconds / 60)} minutos`;
  return seconds === 3600 ? '1 hora' : `${Math.round(seconds / 3600)} horas`;
}

/** A line of what changed or what the action took: "apellido: Pérez → Pérez Gil". */
export function entryDetails(entry: ActivityEntry): string {
  const details = asRecord(entry.details);
  const before = asRecord(details.before);
  const after = asRecord(details.after);
  const changed = Object.keys(before)
    .filter((field) => field in FIELD_NAMES || entry.action.startsWith('practice') || entry.action.startsWith('catalog'))
    .slice(0, 4)
    .map((field) => `${FIELD_NAMES[field] ?? field}: ${shown(before[field])} → ${shown(after[field])}`);
  if (changed.length > 0) return changed.join('; ');
  const parts: string[] = [];
  if (typeof details.seconds === 'number') parts.push(`por ${durationText(details.seconds)}`);
  if (typeof details.wrongPins === 'number' && details.wrongPins > 0) parts.push(`${details.wrongPins} de 5 seguidos`);
  if (typeof details.date === 'string') parts.push(details.date.split('-').reverse().join('/'));
  if (typeof details.name === 'string' && details.name) parts.push(details.name);
  if (typeof details.month === 'string') parts.push(`mes ${details.month}`);
  if (typeof details.file === 'string') parts.push(details.file);
  if (typeof details.records === 'number') parts.push(`${details.records} PIN`);
  return parts.join(' · ');
}

/**
 * Whom or what the entry is about, beside who did it: the patient's DNI, or the person a
 * member's change was about (by name when `names` knows them); nothing for one's own sign-in.
 */
export function entrySubject(entry: ActivityEntry, names: ReadonlyMap<string, string>): string {
  if (entry.patient) return `DNI ${entry.patient}`;
  const member = /^orgs\/local\/members\/(.+)$/.exec(entry.record)?.[1];
  if (member && member !== entry.memberId) return names.get(member) ?? member;
  return '';
}

/** What "Verificar el registro" found, in words. */
export function checkText(check: ActivityCheck): string {
  const count = check.entries === 1 ? '1 anotación' : `${check.entries} anotaciones`;
  if (check.ok) return `El registro está completo: ${count}, ninguna cambiada, quitada ni fuera de orden.`;
  return (
    `El registro fue alterado fuera del programa: la anotación ${check.brokenAt ?? '?'} no es como se escribió ` +
    `(fue cambiada, quitada o puesta fuera de orden). Las anteriores están como se escribieron.`
  );
}
