// "Nuevo turno": where an appointment is given. The person picks professional, type and date,
// sees the free starts the core offers, finds or registers the patient, and books; an overbook
// goes at a typed time. A refused booking shows the core's reason and asks for the free starts
// again, so a time someone else just took disappears. The backdrop and ✕ close it; Escape does
// not, so a stray key never throws away what was typed. "Ver ficha" opens the chosen patient's
// card over the dialog; its "Dar turno" comes back here, where the patient is already chosen.
// "Repetir" gives a series of sessions at the chosen start ("Dar turnos"), each checked by the
// core as a single booking, with what cannot be given shown before; moving "este y los
// siguientes" moves the rest of a series by the same shift. The work is in the hooks beside it:
// the free starts (useFreeStarts), the patient's next appointments (useUpcomingAppointments),
// the question before closing (useCloseGuard) and registering a typed patient before booking
// (useRegisterThenBook).

import { useEffect, useState } from 'preact/hooks';

import { errorText } from '../ui/errorText';
import { Modal } from '../ui/Modal';
import type { Session } from '../ui/session';
import { hostCall, liveCollection, where } from '../store';
import type { NewAppointmentDefaults } from './agendaActions';
import {
  AUTHORIZATION_TEXT,
  bookingProblem,
  needsAuthorization,
  bookingStart,
  professionalLabel,
  startingProfessional,
  typeInUse,
  typeLabel,
  typesFor,
} from './bookingForm';
import { PatientCard } from './PatientCard';
import { usePatientChoice, PatientGroup } from './PatientGroup';
import { DateField } from '../ui/DateField';
import { addDays } from '../ui/practiceTime';
import {
  APPOINTMENT_TYPES,
  INSURERS,
  textOf,
  type AppointmentType,
  type Insurer,
  type Professional,
} from './records';
import { emptySeriesForm, occurrenceText, SeriesGroup, seriesCount, type SeriesCheck, type SeriesForm } from './SeriesGroup';
import { TimeGroup } from './TimeGroup';
import { showToast } from '../ui/toast';
import { weekdayOf } from '../ui/practiceTime';
import { useAlive } from './useAlive';
import { typedInDialog, useCloseGuard } from './useCloseGuard';
import { useFreeStarts } from './useFreeStarts';
import { useRegisterThenBook } from './useRegisterThenBook';
import { useUpcomingAppointments } from './useUpcomingAppointments';

export interface NewAppointmentDialogProps {
  session: Session;
  /** The professionals to choose from: the agenda's columns. */
  professionals: readonly Professional[];
  defaults: NewAppointmentDefaults;
  onClose: () => void;
  /** The booking went through: the new appointment's id, the dialog's date and the patient's DNI. */
  onCreated: (appointmentId: string, isoDate: string, patientDni: string) => void;
}

const REASON_MAX = 140;

// "lun 16/3 10:00 (Es feriado: Puente), …"
function conflictsText(conflicts: readonly { startsAt: string; reason: string }[]): string {
  return conflicts.map((each) => `${occurrenceText(each.startsAt)} (${each.reason})`).join(', ');
}

export function NewAppointmentDialog({ session, professionals, defaults, onClose, onCreated }: NewAppointmentDialogProps) {
  const [professionalId, setProfessionalId] = useState(() =>
    startingProfessional(session, defaults.professionalId, professionals),
  );
  const [date, setDate] = useState(defaults.date);
  const [chosenType, setChosenType] = useState(defaults.moving?.typeId ?? '');
  const [overbook, setOverbook] = useState(false);
  const [overbookTime, setOverbookTime] = useState(defaults.time ?? '');
  const [reason, setReason] = useState('');
  const [error, setError] = useState('');
  const [cardDni, setCardDni] = useState<string | null>(null);
  const [searchingNextDay, setSearchingNextDay] = useState(false);
  const [movedByPatient, setMovedByPatient] = useState(true);
  const patient = usePatientChoice(setError);
  const moving = defaults.moving;
  const isoWeekday = (iso: string) => weekdayOf(iso) || 7;
  const [series, setSeries] = useState<SeriesForm>(() => emptySeriesForm(isoWeekday(defaults.date)));
  const [seriesCheck, setSeriesCheck] = useState<SeriesCheck | null>(null);
  const [seriesAsks, setSeriesAsks] = useState(0);
  // Until the series is turned on, its day follows the dialog's date.
  useEffect(() => {
    if (!series.on) setSeries((shown) => ({ ...shown, weekdays: [isoWeekday(date)] }));
  }, [date]);
  const repeating = series.on && !moving && !overbook;

  const types = liveCollection<AppointmentType>(APPOINTMENT_TYPES, [where('active', '==', true)]);
  const insurers = liveCollection<Insurer>(INSURERS, [where('active', '==', true)]);
  const typeList = typesFor(types.data, professionalId);
  const typeId = typeInUse(typeList, chosenType);
  const professional = professionals.find((item) => item.id === professionalId);
  const chosenDni = patient.chosen ? textOf(patient.chosen.dni) || patient.chosen.id : '';
  const authorization = patient.chosen !== null && needsAuthorization(patient.chosen.insurerId, insurers.data);
  const upcoming = useUpcomingAppointments(chosenDni, moving?.appointmentId);
  const { requestClose, dialog: closeQuestion } = useCloseGuard(
    typedInDialog(patient, reason, defaults.patientDni),
    moving ? 'Mover turno' : 'Nuevo turno',
    onClose,
  );

  const findNextDay = async () => {
    if (!professionalId || !typeId) return;
    setError('');
    setSearchingNextDay(true);
    try {
      const data = await hostCall('nextAvailableDay', { professionalId, date, typeId });
      if (data.date) setDate(data.date);
      else setError(data.message ?? 'No hay horarios libres.');
    } catch (failure) {
      setError(errorText(failure));
    } finally {
      setSearchingNextDay(false);
    }
  };

  // A patient chosen before the dialog opened (from the patient's card) is chosen by its DNI.
  useEffect(() => {
    if (!defaults.patientDni) return;
    patient.setSearchText(defaults.patientDni);
    void patient.chooseDni(defaults.patientDni);
  }, []);

  const alive = useAlive();
  const starts = useFreeStarts(professionalId, date, typeId, defaults.time, setError);
  const { free, chosen: chosenStart, choose: setChosenStart } = starts;
  const booking = useRegisterThenBook(patient, alive, setError, () => {
    if (!overbook) setChosenStart('');
    starts.reload();
  });
  const saving = booking.saving;

  const seriesRequest =
    repeating && chosenStart && chosenDni
      ? { professionalId, patientDni: chosenDni, typeId, firstStartsAt: chosenStart }
      : null;

  const give = async () => {
    if (saving) return;
    setError('');
    const start = bookingStart(overbook, date, overbookTime, chosenStart);
    if (repeating) {
      const count = seriesCount(series.count);
      if (count === null) {
        setError('Poné de 1 a 52 turnos.');
        return;
      }
      if (seriesCheck && seriesCheck.conflicts.length > 0 && !series.skipConflicts) {
        setError('Hay turnos de la serie que no se pueden dar: marcá «Dar los otros» o cambiá los días.');
        return;
      }
    }
    const problem = bookingProblem({
      start: overbook || (free.slots ?? []).includes(start) ? start : '',
      patientChosen: patient.chosen !== null,
      newPatient: patient.form,
    });
    if (problem) {
      setError(problem);
      return;
    }
    await booking.run(async (patientDni) => {
      const trimmedReason = reason.trim();
      if (moving?.series) {
        const moved = await hostCall('moveSeriesFrom', {
          appointmentId: moving.appointmentId,
          startsAt: start,
          byPatient: movedByPatient,
        });
        if (!alive.current) return;
        if ('conflicts' in moved) {
          setError(`No se movió ninguno: ${conflictsText(moved.conflicts)}.`);
          return;
        }
        showToast(moved.appointmentIds.length === 1 ? 'Turno movido.' : `Se movieron ${moved.appointmentIds.length} turnos de la serie.`);
        onCreated(moved.appointmentIds[0] ?? moving.appointmentId, date, patientDni);
        return;
      }
      if (repeating) {
        const booked = await hostCall('bookSeries', {
          professionalId,
          patientDni,
          typeId,
          firstStartsAt: start,
          weekdays: series.weekdays,
          count: seriesCount(series.count) ?? 0,
          everyWeeks: series.everyWeeks,
          skipConflicts: series.skipConflicts,
          ...(trimmedReason !== '' ? { reason: trimmedReason } : {}),
        });
        if (!alive.current) return;
        if ('conflicts' in booked) {
          // someone took a time meanwhile: the list is asked for again
          setSeriesAsks((count) => count + 1);
          setError(`No se dio ninguno: ${conflictsText(booked.conflicts)}.`);
          return;
        }
        const skipped = booked.skipped.length;
        showToast(
          `Se dieron ${booked.appointmentIds.length} turnos de la serie${skipped > 0 ? ` (se saltearon ${skipped})` : ''}.`,
        );
        onCreated(booked.appointmentIds[0]!, date, patientDni);
        return;
      }
      const data = moving
        ? await hostCall('moveAppointment', {
            appointmentId: moving.appointmentId,
            startsAt: start,
            professionalId,
            typeId,
            byPatient: movedByPatient,
          })
        : await hostCall('bookAppointment', {
            professionalId,
            patientDni,
            startsAt: start,
            typeId,
            isOverbook: overbook,
            ...(trimmedReason !== '' ? { reason: trimmedReason } : {}),
          });
      if (alive.current) onCreated(data.appointmentId, date, patientDni);
    });
  };

  const footer = (
    <>
      <button type="button" disabled={saving} onClick={() => void requestClose()}>
        Cancelar
      </button>
      <button type="button" class="primary" disabled={saving} onClick={() => void give()}>
        {saving ? 'Guardando…' : moving ? (moving.series ? 'Mover los turnos' : 'Mover turno') : repeating ? 'Dar turnos' : 'Dar turno'}
      </button>
    </>
  );

  return (
    <>
      <Modal
        title={moving ? (moving.series ? 'Mover este y los siguientes' : 'Mover turno') : 'Nuevo turno'}
        wide
        escapeCloses={false}
        closing={!saving}
        onClose={() => void requestClose()}
        footer={footer}
      >
        <div class="booking">
          <div class="booking-top">
            {professionals.length > 1 && (
              <label class="field">
                <span class="field-label">Profesional</span>
                <select
                  value={professionalId}
                  disabled={session.role === 'MEDICO' || moving?.series === true}
                  onChange={(event) => {
                    setProfessionalId(event.currentTarget.value);
                    setChosenType('');
                    setChosenStart('');
                  }}
                >
                  {professionals.map((item) => (
                    <option key={item.id} value={item.id}>
                      {professionalLabel(item)}
                    </option>
                  ))}
                </select>
              </label>
            )}
            <label class="field">
              <span class="field-label">Tipo</span>
              <select
                value={typeId}
                disabled={typeList.length === 0}
                onChange={(event) => setChosenType(event.currentTarget.value)}
              >
                {typeList.length === 0 && <option value="">{types.loading ? 'Cargando…' : 'Sin tipos de turno'}</option>}
                {typeList.map((type) => (
                  <option key={type.id} value={type.id}>
                    {typeLabel(type)}
                  </option>
                ))}
              </select>
            </label>
            <div class="field">
              <span class="field-label">Fecha</span>
              <span class="date-step">
                <button type="button" class="step" aria-label="Día anterior" onClick={() => setDate(addDays(date, -1))}>
                  ‹
                </button>
                <DateField label="Fecha" value={date} onValue={setDate} />
                <button type="button" class="step" aria-label="Día siguiente" onClick={() => setDate(addDays(date, 1))}>
                  ›
                </button>
              </span>
            </div>
          </div>
          <div class="booking-groups">
            <PatientGroup
              choice={patient}
              professional={professional}
              insurers={insurers.data}
              onOpenCard={setCardDni}
              fixed={moving !== undefined}
              notes={
                <>
                  {authorization && <p class="warn small authorization">{AUTHORIZATION_TEXT}</p>}
                  {upcoming && <p class="muted small upcoming">{upcoming}</p>}
                </>
              }
            />
            <TimeGroup
              free={free}
              chosen={chosenStart}
              onChoose={setChosenStart}
              overbook={overbook}
              onOverbook={setOverbook}
              overbookTime={overbookTime}
              onOverbookTime={setOverbookTime}
              allowOverbook={moving === undefined}
              onNextDay={() => void findNextDay()}
              searchingNextDay={searchingNextDay}
            />
          </div>
          {!moving && !overbook && (
            <SeriesGroup
              form={series}
              onForm={setSeries}
              request={seriesRequest}
              check={seriesCheck}
              onCheck={setSeriesCheck}
              asks={seriesAsks}
            />
          )}
          {moving?.series && (
            <p class="muted small">
              Los turnos siguientes de la serie se mueven igual: los mismos días más o menos y la misma diferencia de hora.
            </p>
          )}
          {moving && (
            <label class="check">
              <input type="checkbox" checked={movedByPatient} onChange={(event) => setMovedByPatient(event.currentTarget.checked)} />
              <span>Lo pidió el paciente</span>
            </label>
          )}
          {!moving && (
          <label class="field">
            <span class="field-label">Motivo (opcional)</span>
            <input
              type="text"
              maxLength={REASON_MAX}
              value={reason}
              autoComplete="off"
              onInput={(event) => setReason(event.currentTarget.value)}
            />
          </label>
          )}
          {error && (
            <p class="error form-error" role="alert">
              {error}
            </p>
          )}
        </div>
      </Modal>
      {closeQuestion}
      {cardDni !== null && (
        <PatientCard
          dni={cardDni}
          onClose={() => setCardDni(null)}
          onGive={() => setCardDni(null)}
          onSaved={(saved) => {
            // the band shows the corrected patient; a patient changed meanwhile is left alone
            const chosen = patient.chosen;
            if (chosen && (textOf(chosen.dni) || chosen.id) === cardDni) patient.choose(saved);
          }}
        />
      )}
    </>
  );
}
