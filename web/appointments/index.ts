// The appointment book's screens as other parts of the interface use them: the agenda the frame
// mounts, the new-appointment dialog, and the agenda's actions for screens shown inside it.
export { Agenda, type AgendaProps } from './Agenda';
export { AgendaActionsContext, useAgendaActions, type AgendaActions, type NewAppointmentDefaults } from './agendaActions';
export { NewAppointmentDialog, type NewAppointmentDialogProps } from './NewAppointmentDialog';
