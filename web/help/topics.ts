// What the help panel knows: the frequently asked questions and the short manual, in the order
// they are shown, each meant for some roles. Answers name buttons and tabs exactly as they read
// on screen, so a person can follow them word by word. Plain text only: the panel draws it.

import type { Role } from '../ui/roles';

export interface FaqEntry {
  q: string;
  a: string;
  roles: readonly Role[];
}

/** A body line that begins with "• " is a bullet item; any other line is a paragraph. */
export interface ManualSection {
  id: string;
  title: string;
  roles: readonly Role[];
  body: readonly string[];
}

const ALL: readonly Role[] = ['ADMIN', 'SECRETARIA', 'MEDICO'];
const DESK: readonly Role[] = ['ADMIN', 'SECRETARIA'];
const ADMIN: readonly Role[] = ['ADMIN'];
const MEDICO: readonly Role[] = ['MEDICO'];

export const FAQ: readonly FaqEntry[] = [
  {
    q: '¿Cómo doy un turno?',
    a:
      'Tocá "+ Nuevo turno" (o un espacio libre de la agenda). Buscá al paciente por DNI o apellido; ' +
      'si no está, buscalo por DNI y cargalo ahí mismo con el alta rápida. Elegí el tipo de turno y ' +
      'un horario libre, y tocá "Dar turno".',
    roles: DESK,
  },
  {
    q: '¿Puedo dar turnos desde mi usuario de profesional?',
    a:
      'Sí, en tu propia agenda: con "+ Nuevo turno" o tocando un espacio libre. Si trabajás sin ' +
      'secretaría, pedí el modo "Profesional independiente" (Administración lo activa en ' +
      'Consultorio y avisos, con "Trabajo solo, sin secretaría"): así también cargás a tus ' +
      'pacientes, manejás vos la sala de espera y ves los avisos.',
    roles: MEDICO,
  },
  {
    q: '¿Qué es un sobreturno?',
    a:
      'Un turno extra en un horario que ya está ocupado. Cada franja de horario tiene un máximo de ' +
      'sobreturnos por día, que se fija en Administración → Profesionales ("Editar", columna ' +
      '"Sobreturnos" de los horarios). Para darlo, en "Nuevo turno" marcá "Sobreturno" y escribí ' +
      'la hora. En la agenda se ven con la marca "ST".',
    roles: ALL,
  },
  {
    q: '¿Cómo doy una serie de sesiones (kinesiología, psicología)?',
    a:
      'En "+ Nuevo turno" elegí el primer horario y el paciente, y marcá "Repetir": los días de la ' +
      'semana, cuántos turnos y cada cuántas semanas. Antes de tocar "Dar turnos" Quelvo muestra ' +
      'los días que no se pueden dar (un feriado, una ausencia, un horario ocupado); podés ' +
      'cambiar los días o marcar "Dar los otros" para saltearlos. En cada turno de la serie se ' +
      've "3 de 10", y desde el detalle podés "Mover este y los siguientes" o "Cancelar este y ' +
      'los siguientes".',
    roles: ALL,
  },
  {
    q: '¿Cómo anoto a alguien en la lista de espera?',
    a:
      'En la pestaña "Lista de espera" tocá "+ Agregar a la lista", buscá al paciente y poné qué ' +
      'le sirve: profesional, días, horas y fechas. Cuando se cancela o se mueve un turno, su ' +
      'detalle muestra quiénes de la lista pueden tomarlo, con "Ofrecer por WhatsApp" y "Dar el ' +
      'turno".',
    roles: DESK,
  },
  {
    q: '¿Cómo cargo las vacaciones o un congreso de un profesional?',
    a:
      'En la pestaña "Ausencias" tocá "+ Ausencia o bloqueo", elegí el profesional (o "Todo el ' +
      'consultorio"), las fechas y, si no es el día entero, las horas. Esos horarios dejan de ' +
      'ofrecerse. Si ya había turnos dados, Quelvo los lista: "Avisar a los N" abre los avisos de ' +
      'cancelación de esos pacientes y "Mover" lleva cada turno a la agenda para cambiarlo. Con ' +
      '"+ Horario extra" cargás horas de más.',
    roles: DESK,
  },
  {
    q: '¿Cómo anoto que un paciente confirmó o canceló?',
    a:
      'En "📨 Avisos", cada turno tiene "Confirmó" y "Canceló": tocá el que corresponda cuando te ' +
      'responde por WhatsApp o por teléfono. "Sin confirmar" muestra solo los que todavía no ' +
      'respondieron. En Administración → Consultorio y avisos, "Pedir confirmación hasta … horas ' +
      'antes" marca en la agenda los que siguen sin confirmar pasado ese momento (nunca se ' +
      'cancelan solos).',
    roles: DESK,
  },
  {
    q: '¿Cómo muestro a quién se llama en la pantalla de la sala?',
    a:
      'Tocá "📺 Pantalla de sala" en la agenda: se abre otra ventana a pantalla completa que ' +
      'muestra el apellido del paciente llamado y a qué consultorio pasa, con un sonido. Movela ' +
      'al monitor que ven los pacientes. En otra computadora podés abrir solo esa pantalla con ' +
      '"Pantalla de la sala de espera" del menú de Quelvo.',
    roles: DESK,
  },
  {
    q: '¿Cómo hago pasar al próximo paciente?',
    a:
      'En tu agenda, "Sala de espera" lista a tus pacientes que llegaron, en el orden en que ' +
      'llegaron. Tocá "Hacer pasar" al lado del nombre: el paciente queda en atención y la ' +
      'pantalla de la sala lo llama a tu consultorio.',
    roles: MEDICO,
  },
  {
    q: '¿Pueden dos personas dar el mismo horario a la vez?',
    a:
      'No. El horario se reserva en el momento de confirmar con "Dar turno": si otra persona lo ' +
      'tomó un segundo antes, Quelvo te avisa que ya está ocupado y te muestra los horarios libres ' +
      'actualizados.',
    roles: DESK,
  },
  {
    q: '¿Cómo cancelo un turno?',
    a:
      'Tocá el turno en la agenda y, en su detalle, "Cancelar turno". Podés escribir el motivo, si ' +
      'querés. El horario queda libre en el acto.',
    roles: ALL,
  },
  {
    q: '¿Por qué no aparecen horarios libres un día?',
    a:
      'Puede ser feriado, un día en que el profesional no atiende, una agenda bloqueada ' +
      '(vacaciones, un congreso) o un día completo. El motivo aparece en la ventana "Nuevo turno", ' +
      'donde irían los horarios.',
    roles: ALL,
  },
  {
    q: '¿Cómo funciona la sala de espera?',
    a:
      'Cuando llega el paciente, tocá su turno y "Llegó": pasa a la sala de espera con el tiempo ' +
      'que lleva esperando (en naranja a los 15 minutos, en rojo a los 30). Cuando entra, "Hacer ' +
      'pasar", y al terminar, "Finalizar".',
    roles: ALL,
  },
  {
    q: '¿Me equivoqué al marcar "Llegó" o "Ausente", lo puedo deshacer?',
    a:
      'Sí. "Deshacer llegada" vuelve el turno a confirmado y lo saca de la sala de espera. Y si lo ' +
      'marcaste "Ausente" y el paciente aparece, tocá "Llegó" como siempre.',
    roles: ALL,
  },
  {
    q: '¿Qué avisos le llegan al paciente?',
    a:
      'Los avisos se mandan a mano, con un toque: en el detalle del turno, "💬 Avisar por ' +
      'WhatsApp" o "✉️ Mail" abren el mensaje ya escrito, con el día, la hora, la dirección y cómo ' +
      'llegar. Solo tenés que tocar Enviar.',
    roles: ALL,
  },
  {
    q: '¿Cómo le mando un WhatsApp o SMS al paciente?',
    a:
      'En el detalle del turno, "💬 Avisar por WhatsApp" o "📱 SMS" abren WhatsApp o los mensajes ' +
      'del teléfono con el texto ya escrito. Sale desde el teléfono del consultorio, sin costo.',
    roles: ALL,
  },
  {
    q: '¿Cada profesional tiene que tener su propio usuario?',
    a:
      'Conviene: así cada profesional entra con su nombre y su PIN y ve solo su agenda. El usuario ' +
      'se crea con "+ Crear usuario" en la fila del profesional, en Administración → ' +
      'Profesionales, o en Usuarios con el rol "Profesional (ve solo su agenda)".',
    roles: ADMIN,
  },
  {
    q: '¿Cómo invito a alguien de secretaría?',
    a:
      'En Administración → Usuarios, en "Agregar persona": poné nombre y apellido, el rol y un PIN ' +
      'de 4 números, y tocá "Agregar". Desde ese momento la persona aparece en la pantalla ' +
      '"¿Quién atiende?" y entra con ese PIN.',
    roles: ADMIN,
  },
  {
    q: 'Alguien dejó de trabajar, ¿cómo le saco el acceso?',
    a:
      'En Administración → Usuarios, tocá "Desactivar" en su fila. Deja de poder entrar en el ' +
      'acto, y cuando quieras le devolvés el acceso con "Reactivar".',
    roles: ADMIN,
  },
  {
    q: 'Me olvidé la contraseña',
    a:
      'Acá no hay contraseña: se entra con un PIN de 4 números. Si alguien se olvidó el suyo, ' +
      'Administración le pone uno nuevo en Usuarios, con el botón "PIN" de su fila.',
    roles: ALL,
  },
  {
    q: 'Trabajo solo, sin secretaría, ¿puedo usarlo?',
    a:
      'Sí. En Administración → Consultorio y avisos, en "Profesional independiente", marcá ' +
      '"Trabajo solo, sin secretaría" y tocá "Guardar": la agenda muestra una sola columna, al dar ' +
      'turnos no hay que elegir profesional, y vos manejás la sala de espera y los avisos. Con un ' +
      'usuario de rol Administración ya podés hacer todo.',
    roles: ALL,
  },
  {
    q: '¿Administración puede hacer lo mismo que secretaría?',
    a:
      'Sí: da y cancela turnos, maneja la sala de espera, carga pacientes y manda avisos. Además ' +
      'configura los profesionales, sus horarios, las obras sociales y los usuarios.',
    roles: DESK,
  },
  {
    q: '¿Cómo cambio los horarios de un profesional?',
    a:
      'En Administración → Profesionales → "Editar" → "Horarios de atención", y después "Guardar". ' +
      'Si el cambio empieza más adelante, agregá una franja nueva con "+ Agregar franja" y su fecha ' +
      'en "Vigente desde", y a la franja vieja ponele la fecha "Hasta".',
    roles: ADMIN,
  },
  {
    q: '¿Dónde cargo el copago de cada obra social?',
    a:
      'En la ficha de cada profesional (Administración → Profesionales → "Editar"), en "Obras ' +
      'sociales que atiende": el copago puede ser distinto para cada profesional. La obra social ' +
      'tiene que existir antes en la pestaña "Obras sociales".',
    roles: ADMIN,
  },
  {
    q: '¿Dónde se guardan los datos? ¿Necesito internet?',
    a:
      'Todo queda en esta computadora y funciona sin internet. Internet hace falta solo para ' +
      'buscar actualizaciones y para mandar los WhatsApp o los mails.',
    roles: ALL,
  },
  {
    q: '¿Cómo hago una copia de seguridad?',
    a:
      'Quelvo hace una copia automática por día y guarda las últimas 14. Igual, cada tanto, andá a ' +
      'Este equipo → Copias de seguridad → "💾 Guardar una copia…" y guardá esa copia en un ' +
      'pendrive o en la nube: si la computadora se rompe, la copia es lo único que salva los datos.',
    roles: ADMIN,
  },
  {
    q: '¿Cómo paso Quelvo a otra computadora?',
    a:
      'Guardá una copia en la computadora vieja (Este equipo → "💾 Guardar una copia…"), instalá ' +
      'Quelvo en la nueva y, ya adentro, andá a Este equipo → "Restaurar desde un archivo…" y ' +
      'elegí esa copia.',
    roles: ADMIN,
  },
  {
    q: '¿Cómo se actualiza?',
    a:
      'Solo: cuando hay una versión nueva aparece un aviso abajo, y "Actualizar ahora" la instala ' +
      'en un minuto sin perder nada. También podés buscarla en Este equipo → Actualizaciones → ' +
      '"Buscar actualización".',
    roles: ALL,
  },
];

export const MANUAL: readonly ManualSection[] = [
  {
    id: 'inicio',
    title: 'Primeros pasos',
    roles: ALL,
    body: [
      'Al abrir Quelvo, elegí tu nombre en "¿Quién atiende?" y escribí tu PIN de 4 números. Lo que ' +
        'ves depende de tu rol:',
      '• Secretaría: la agenda de todos los profesionales, la sala de espera y los avisos.',
      '• Profesional: solo su agenda y sus pacientes.',
      '• Administración: todo eso, más las pestañas Administración y Este equipo (actualizaciones y ' +
        'copias).',
      '"Cambiar de persona" (arriba a la derecha) vuelve a la pantalla de ingreso, y "Mi PIN" ' +
        'cambia tu propio PIN.',
    ],
  },
  {
    id: 'turnos',
    title: 'Dar turnos',
    roles: ALL,
    body: [
      '• Tocá "+ Nuevo turno" o un espacio libre de la agenda.',
      '• Buscá al paciente por DNI o apellido. A un paciente nuevo se lo busca por DNI y se lo ' +
        'completa ahí mismo, con celular y email para los avisos.',
      '• Elegí el tipo de turno: de él sale la duración.',
      '• Elegí un horario libre, o marcá "Sobreturno" y escribí la hora. Después, "Dar turno".',
    ],
  },
  {
    id: 'agenda',
    title: 'La agenda del día',
    roles: ALL,
    body: [
      'Cada profesional tiene una columna con su color; la franja marcada es su horario de atención ' +
        'y la línea roja, la hora actual.',
      'El día se cambia con las flechas, con "Hoy" o con el calendario. Arriba se ve cuántos turnos ' +
        'hay y cuántos pacientes están en sala, atendidos y ausentes.',
      'Los estados de un turno van Reservado → Confirmado → En sala → En atención → Atendido; ' +
        'además están Ausente y Cancelado.',
    ],
  },
  {
    id: 'sala',
    title: 'Sala de espera',
    roles: ALL,
    body: [
      '• "Llegó": el paciente pasa a la sala de espera, con el tiempo que lleva esperando.',
      '• "Hacer pasar": el paciente entra al consultorio (secretaría lo ve en el acto).',
      '• "Finalizar": queda atendido.',
      '• "Ausente": no vino, y se le cuenta en su historia como ausencia.',
    ],
  },
  {
    id: 'avisos',
    title: 'Avisos al paciente y al profesional',
    roles: ALL,
    body: [
      'En el detalle de cada turno, "💬 Avisar por WhatsApp" o "✉️ Mail" abren el mensaje ya ' +
        'escrito (confirmación, recordatorio o cancelación, según corresponda) y solo tocás ' +
        'Enviar, desde el WhatsApp o el correo de esta computadora.',
    ],
  },
  {
    id: 'solo',
    title: 'Profesional independiente (sin secretaría)',
    roles: ALL,
    body: [
      'Para quien trabaja solo. Se activa en Administración → Consultorio y avisos → "Profesional ' +
        'independiente", con "Trabajo solo, sin secretaría":',
      '• Una sola agenda, sin columnas de otros profesionales.',
      '• Al dar turnos no hay que elegir profesional.',
      '• El profesional maneja la sala de espera, carga pacientes y ve los avisos, aunque entre con ' +
        'un usuario de rol Profesional.',
      'Lo más simple es un usuario de rol Administración, que además configura los horarios y las ' +
        'obras sociales.',
    ],
  },
  {
    id: 'admin',
    title: 'Administración',
    roles: ADMIN,
    body: [
      '• Profesionales: especialidades, color, horarios por día, duración del turno, sobreturnos, ' +
        'obras sociales y copagos.',
      '• Obras sociales y Tipos de turno: el catálogo que usa la agenda.',
      '• Consultorio y avisos: nombre, dirección, teléfono y link del mapa que van en los avisos, ' +
        'y el modo para quien trabaja solo.',
    ],
  },
  {
    id: 'usuarios',
    title: 'Usuarios',
    roles: ADMIN,
    body: [
      'Cada persona que usa esta computadora entra con su nombre y su PIN. Los roles:',
      '• Secretaría: la agenda de todos, la sala de espera y los avisos.',
      '• Profesional: solo su agenda, vinculado a su ficha de profesional.',
      '• Administración: todo.',
      'Al dueño (la persona que se cargó al configurar Quelvo) no se lo puede desactivar. Para un ' +
        'profesional, lo más rápido es "+ Crear usuario" en su fila de Administración → ' +
        'Profesionales. Si alguien se olvida el PIN, se le pone uno nuevo con el botón "PIN" de su ' +
        'fila, y "Desactivar" le saca el acceso.',
    ],
  },
];

/** Administration sees every topic; everybody else, the topics meant for their role. */
export function shownTo(role: Role, roles: readonly Role[]): boolean {
  return role === 'ADMIN' || roles.includes(role);
}
