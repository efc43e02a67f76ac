// "Pacientes": the front desk's and administration's search over every patient on file, by DNI or
// by the words of the name, as the booking dialog searches; a press opens the patient's card, whose
// "Dar turno" opens the new-appointment dialog with that patient chosen. A booked appointment is
// shown on the agenda.

import './agenda.css';

import { useEffect, useMemo, useRef, useState } from 'preact/hooks';

import { errorText } from '../ui/errorText';
import type { Session } from '../ui/session';
import { hostCall, liveCollection, where } from '../store';
import type { NewAppointmentDefaults } from './agendaActions';
import { agendaColumns, agendaReach, sortProfessionals } from './agendaDay';
import { matchLabel, moreMatchesText } from './bookingForm';
import { NewAppointmentDialog } from './NewAppointmentDialog';
import { useConfirmDialog } from '../ui/ConfirmDialog';
import { offerLeavingWaitlist } from './waitlistLeave';
import { PatientCard } from './PatientCard';
import { todayInPractice } from '../ui/practiceTime';
import { PROFESSIONALS, type Patient, type Professional } from './records';

export interface PatientsScreenProps {
  session: Session;
  /** Shows one appointment on the agenda, on its day. */
  onShowAppointment: (appointmentId: string, isoDate: string) => void;
}

export function PatientsScreen({ session, onShowAppointment }: PatientsScreenProps) {
  const [text, setText] = useState('');
  const [found, setFound] = useState<Patient[]>([]);
  const [more, setMore] = useState(0);
  const [note, setNote] = useState('');
  const [cardDni, setCardDni] = useState<string | null>(null);
  const [dialog, setDialog] = useState<NewAppointmentDefaults | null>(null);
  const professionals = liveCollection<Professional>(PROFESSIONALS, [where('active', '==', true)]);
  const sorted = useMemo(() => sortProfessionals(professionals.data), [professionals.data]);
  const reach = agendaReach(session, sorted);
  const columns = useMemo(() => agendaColumns(sorted, reach), [sorted, reach.professionalId]);
  const inputRef = useRef<HTMLInputElement>(null);
  const latest = useRef(0);
  const confirm = useConfirmDialog();
  useEffect(() => inputRef.current?.focus(), []);

  const search = async () => {
    const typed = text.trim();
    if (typed === '') return;
    const request = ++latest.current;
    setNote('');
    try {
      const answer = await hostCall('searchPatients', { text: typed });
      if (request !== latest.current) return;
      setFound(answer.patients as Patient[]);
      setMore(answer.more ?? 0);
      if (answer.mode === 'dni' && answer.patients.length === 0) setNote('No hay ningún paciente con ese DNI.');
      else setNote(answer.message ?? '');
    } catch (failure) {
      if (request === latest.current) setNote(errorText(failure));
    }
  };

  return (
    <div class="frame-scroll" data-screen="pacientes">
      <section class="card stack patients-screen" aria-label="Pacientes">
        <h2>Pacientes</h2>
        <form
          class="search-row"
          onSubmit={(event) => {
            event.preventDefault();
            void search();
          }}
        >
          <input
            ref={inputRef}
            type="search"
            class="patient-search"
            placeholder="DNI o apellido y nombre"
            aria-label="Buscar paciente por DNI o apellido"
            autoComplete="off"
            value={text}
            onInput={(event) => setText(event.currentTarget.value)}
          />
          <button type="submit" class="primary">
            Buscar
          </button>
        </form>
        {note && <p class="muted">{note}</p>}
        {found.length > 0 && (
          <ul class="matches">
            {found.map((patient) => (
              <li key={patient.id}>
                <button type="button" class="link" onClick={() => setCardDni(patient.id)}>
                  {matchLabel(patient)}
                </button>
              </li>
            ))}
            {more > 0 && <li class="muted small more-matches">{moreMatchesText(more)}</li>}
          </ul>
        )}
        {found.length === 0 && !note && (
          <p class="muted small">Escribí el DNI, o el apellido y el nombre, y tocá "Buscar".</p>
        )}
      </section>
      {cardDni !== null && (
        <PatientCard
          dni={cardDni}
          onClose={() => setCardDni(null)}
          onGive={
            reach.canBook && columns.length > 0
              ? () => {
                  setCardDni(null);
                  setDialog({ date: todayInPractice(), professionalId: columns[0]?.id, patientDni: cardDni });
                }
              : undefined
          }
          onShowAppointment={onShowAppointment}
          agendaView={{ columns, solo: session.solo, ownOnly: session.role === 'MEDICO' && !session.solo }}
        />
      )}
      {dialog && (
        <NewAppointmentDialog
          session={session}
          professionals={columns}
          defaults={dialog}
          onClose={() => setDialog(null)}
          onCreated={(appointmentId, isoDate, patientDni) => {
            setDialog(null);
            // asked here, before the agenda takes the screen over
            offerLeavingWaitlist(patientDni, confirm.ask)
              .catch(() => undefined)
              .finally(() => onShowAppointment(appointmentId, isoDate));
          }}
        />
      )}
      {confirm.dialog}
    </div>
  );
}
