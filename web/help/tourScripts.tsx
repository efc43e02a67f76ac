// The four guided tours, one for each kind of screen a person may be on: the front desk's
// agenda, a professional working alone, a professional's own agenda, and administration. Each
// step points at a mark the screen carries for the tour (a class or a data-tour key).

import type { TourViewKey } from '../ui/session';
import { HELP_LINK_ATTRIBUTE } from './helpLink';
import type { TourStep } from './tourEngine';
import { appointmentCard, detailOpen, openAdminTab, openAppointmentCard } from './tourTargets';

const TOUR = (key: string) => `[data-tour="${key}"]`;

// A step on an appointment card: it moves on by itself once the person opens a detail, and
// "Siguiente" opens the card for them.
function cardStep(title: string, text: TourStep['text']): TourStep {
  return {
    sel: () => appointmentCard(),
    title,
    text,
    waitFor: () => detailOpen(),
    onNext: () => openAppointmentCard(),
  };
}

function adminStep(tab: string, sel: string, title: string, text: TourStep['text']): TourStep {
  return { sel, title, text, before: () => openAdminTab(tab) };
}

const helpLink = { [HELP_LINK_ATTRIBUTE]: '' };

export const CLOSING_STEP: TourStep = {
  title: 'Listo',
  text: (
    <>
      Volvés a ver este recorrido cuando quieras con el botón <b>▶ Recorrido guiado</b>.
      <br />
      <br />
      ¿Dudas? En{' '}
      <b>
        <a href="#" class="tour-help-link" {...helpLink}>
          ❓ Ayuda
        </a>
      </b>{' '}
      (arriba a la derecha) tenés preguntas frecuentes y un manual corto.
    </>
  ),
};

const SECRETARIA: readonly TourStep[] = [
  {
    title: 'Bienvenido a Quelvo 👋',
    text: 'Te mostramos en 2 minutos cómo se trabaja con la agenda. Podés salir cuando quieras con ✕.',
    button: 'Empezar',
  },
  {
    sel: '.date-nav',
    title: 'El día de trabajo',
    text: (
      <>
        Con las flechas pasás de un día a otro, con un toque en <b>Hoy</b> volvés al día de hoy, o
        elegís una fecha en el calendario.
      </>
    ),
  },
  {
    sel: '.col-head',
    title: 'Una columna por profesional',
    text:
      'Cada profesional tiene su columna, con su color. La franja marcada es su horario de ' +
      'atención de ese día, y la línea roja marca la hora actual.',
  },
  cardStep(
    'Tocá un turno',
    <>
      Cada tarjeta es un turno, con el paciente, el tipo de consulta y la cobertura. <b>Tocá uno</b>{' '}
      para ver el detalle.
    </>,
  ),
  {
    sel: TOUR('detalle'),
    title: 'Todo el turno en un lugar',
    text: (
      <>
        Los datos del paciente, su obra social y el copago. Con un toque marcás que <b>confirmó</b>,
        que <b>llegó</b> (pasa a la sala de espera) o que estuvo <b>ausente</b>.
      </>
    ),
  },
  {
    sel: TOUR('avisos'),
    title: 'Avisos al paciente',
    optional: true,
    text: (
      <>
        Con un toque le mandás el aviso al paciente por <b>WhatsApp</b> o por <b>SMS</b>, desde el
        teléfono del consultorio.
      </>
    ),
  },
  {
    sel: TOUR('sala'),
    title: 'Sala de espera',
    text:
      'Quién llegó, con qué profesional y cuántos minutos lleva esperando: en naranja a los 15 ' +
      'minutos, en rojo a los 30.',
  },
  {
    sel: TOUR('nuevo-turno'),
    title: 'Dar un turno',
    text: (
      <>
        Buscás al paciente por DNI o apellido (o lo cargás en el momento) y elegís un horario libre;
        también podés tocar un espacio vacío de la agenda.{' '}
        <b>El sistema nunca da dos turnos en el mismo horario, aunque dos personas lo intenten a la vez.</b>
      </>
    ),
  },
  {
    sel: TOUR('resumen'),
    title: 'El día de un vistazo',
    optional: true,
    text: 'Cuántos turnos hay, y cuántos pacientes están en sala, atendidos y ausentes.',
  },
  CLOSING_STEP,
];

const SOLO: readonly TourStep[] = [
  {
    sel: '.col-head',
    title: 'Profesional independiente',
    text: (
      <>
        Trabajando solo, sin secretaría, ves <b>una sola agenda, la tuya</b>: sin columnas de otros
        profesionales y sin tener que elegir profesional.
      </>
    ),
  },
  {
    sel: TOUR('nuevo-turno'),
    title: 'Vos das los turnos',
    text:
      'Buscás o cargás al paciente y elegís un horario libre; también tocando un espacio vacío de ' +
      'la agenda.',
  },
  cardStep(
    'Tus pacientes del día',
    <>
      <b>Tocá un turno</b>: marcás que llegó, lo hacés pasar y, al terminar, lo das por atendido.
    </>,
  ),
  {
    sel: TOUR('sala'),
    title: 'Tu sala de espera',
    text:
      'Quién llegó y cuánto hace que espera. Los avisos al paciente (WhatsApp o SMS) funcionan ' +
      'igual que en un consultorio con secretaría.',
  },
  CLOSING_STEP,
];

const MEDICO: readonly TourStep[] = [
  {
    sel: '.col-head',
    title: 'La agenda de cada profesional',
    text: (
      <>
        Cada profesional entra con su propio usuario y ve <b>solo sus turnos</b>.
      </>
    ),
  },
  cardStep(
    'Sus pacientes del día',
    <>
      <b>Tocá un turno</b> para ver al paciente, el motivo de la consulta y la cobertura.
    </>,
  ),
  {
    sel: TOUR('detalle'),
    title: 'Hacer pasar y finalizar',
    text: (
      <>
        Cuando el paciente está en la sala de espera, lo hacés pasar y, al terminar,{' '}
        <b>lo marcás como atendido</b>. Secretaría lo ve en el acto.
      </>
    ),
  },
  {
    sel: '.date-nav',
    title: 'Los próximos días',
    text: 'Mirá cómo viene la semana sin tener que preguntarle a secretaría.',
  },
  CLOSING_STEP,
];

const ADMIN: readonly TourStep[] = [
  adminStep(
    'Profesionales',
    '.subtabs',
    'Administración del consultorio',
    'Acá se configura todo lo que usa la agenda. Lo hace el dueño o quien administra, sin pedirle ' +
      'nada a nadie.',
  ),
  adminStep(
    'Profesionales',
    '.admin-body',
    'Profesionales y horarios',
    <>
      Cada profesional con sus especialidades, su color, los días y horarios de atención, la
      duración del turno, cuántos sobreturnos admite y qué obras sociales atiende. Con{' '}
      <b>+ Crear usuario</b> le das su propio acceso.
    </>,
  ),
  adminStep(
    'Obras sociales',
    '.admin-body',
    'Obras sociales',
    'Las coberturas con las que trabaja el consultorio. El copago puede ser distinto para cada ' +
      'profesional: se carga en su ficha.',
  ),
  adminStep(
    'Tipos de turno',
    '.admin-body',
    'Tipos de turno',
    'Primera vez, control, estudios…, cada uno con su duración: al dar el turno, el sistema ' +
      'reserva justo ese tiempo.',
  ),
  adminStep(
    'Usuarios',
    '.admin-body',
    'Usuarios y permisos',
    <>
      Cada persona con un rol: <b>secretaría</b>, <b>profesional</b> (ve solo su agenda) o{' '}
      <b>administración</b>. A quien deja de trabajar se lo desactiva en el acto.
    </>,
  ),
  adminStep(
    'Consultorio y avisos',
    '.admin-body',
    'Consultorio y avisos',
    <>
      La dirección, el teléfono y el link del mapa que van en los avisos. Si trabajás solo, activá
      el modo <b>profesional independiente</b> ("Trabajo solo, sin secretaría").
    </>,
  ),
  CLOSING_STEP,
];

export const TOURS: Record<TourViewKey, readonly TourStep[]> = {
  secretaria: SECRETARIA,
  solo: SOLO,
  medico: MEDICO,
  admin: ADMIN,
};
