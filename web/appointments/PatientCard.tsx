// "Ficha del paciente": a patient's data, corrected here by whoever the core lets (the form
// then saves through `updatePatient`, which also carries a new name and phone to the patient's
// future appointments), the count of absences, and the patient's appointments newest first with
// the next one marked. "Dar turno" hands the patient to the new-appointment dialog. Escape
// closes the card only while nothing typed would be lost.

import './patientCard.css';

import { Fragment } from 'preact';
import { useEffect, useRef, useState } from 'preact/hooks';

import { ErrorList } from '../ui/ErrorList';
import { errorText } from '../ui/errorText';
import { useGuardedClose } from '../ui/guardedClose';
import { Modal } from '../ui/Modal';
import { ReasonButton } from '../ui/ReasonButton';
import { showToast } from '../ui/toast';
import { hostCall, liveCollection, where } from '../store';
import type { PatientAppointmentRow, PatientCardData, PatientFormProblems } from './contract.gen';
import type { PatientFields } from './patientCard';
import {
  absencesText,
  agendaMissing,
  insurerChoices,
  patientForm,
  sameForm,
  visitDate,
  visitTime,
  type AgendaView,
  type InsurerChoice,
} from './patientCard';
import { PatientDataFields, type FieldProblems } from './PatientFields';
import { INSURERS, textOf, type Insurer, type Patient } from './records';
import { isCancelled, statusLabel } from './status';

export interface PatientCardProps {
  dni: string;
  onClose: () => void;
  /** "Dar turno"; the button is not shown without it. */
  onGive?: (patient: Patient) => void;
  /** The appointment's date pressed in the list; not offered without it. */
  onShowAppointment?: (appointmentId: string, isoDate: string) => void;
  /** The agenda "Ver en la agenda" leads to; an appointment it has no column for is explained. */
  agendaView?: AgendaView;
  /** The stored patient after a correction. */
  onSaved?: (patient: Patient) => void;
}

type Loaded = { data: PatientCardData; error: '' } | { data: null; error: string };

export function PatientCard({ dni, onClose, onGive, onShowAppointment, agendaView, onSaved }: PatientCardProps) {
  const [loaded, setLoaded] = useState<Loaded | null>(null);
  const [form, setForm] = useState<PatientFields | null>(null);
  const [messages, setMessages] = useState<string[]>([]);
  const [problems, setProblems] = useState<FieldProblems>({});
  const [saving, setSaving] = useState(false);
  const [reloads, setReloads] = useState(0);
  const [visitNote, setVisitNote] = useState('');
  const insurers = liveCollection<Insurer>(INSURERS, [where('active', '==', true)]);

  const alive = useRef(true);
  useEffect(
    () => () => {
      alive.current = false;
    },
    [],
  );
  useEffect(() => {
    hostCall('patientAppointments', { dni })
      .then((data) => {
        if (!alive.current) return;
        setLoaded({ data, error: '' });
        // a reload after a save keeps nothing typed since: the form is what was stored
        setForm(patientForm(data.patient as Patient));
      })
      .catch((failure: unknown) => alive.current && setLoaded({ data: null, error: errorText(failure) }));
  }, [dni, reloads]);

  const data = loaded?.data ?? null;
  const patient = (data?.patient ?? null) as Patient | null;
  const changed = patient !== null && form !== null && !sameForm(form, patientForm(patient));
  const guard = useGuardedClose(changed, onClose, 'Ficha del paciente');

  const save = async () => {
    if (form === null || saving) return;
    setMessages([]);
    setProblems({});
    setSaving(true);
    try {
      const answer = await hostCall('updatePatient', { dni, patient: form });
      if (!alive.current) return;
      if ('messages' in answer && Array.isArray(answer.messages)) {
        // each by the field it is about; one about no field under the form
        const { messages: texts, fields = [] } = answer as PatientFormProblems;
        const byField: FieldProblems = {};
        const others: string[] = [];
        texts.forEach((text, index) => {
          const field = fields[index];
          if (field) byField[field] ??= text;
          else others.push(text);
        });
        setProblems(byField);
        setMessages(others);
        return;
      }
      showToast('Datos guardados.');
      onSaved?.(answer as Patient);
      setReloads((count) => count + 1);
    } catch (failure) {
      if (alive.current) setMessages([errorText(failure)]);
    } finally {
      if (alive.current) setSaving(false);
    }
  };

  const footer = (
    <>
      <button type="button" onClick={onClose}>
        Cerrar
      </button>
      {onGive && patient && (
        <ReasonButton class="primary" blocked={changed ? 'Guardá los cambios primero.' : null} onClick={() => onGive(patient)}>
          Dar turno
        </ReasonButton>
      )}
    </>
  );

  return (
    <>
    <Modal title="Ficha del paciente" wide escapeCloses={!changed} onClose={guard.close} footer={footer}>
      {loaded === null ? (
        <p class="muted">Cargando la ficha…</p>
      ) : data === null || patient === null ? (
        <p class="error" role="alert">
          {loaded.error}
        </p>
      ) : (
        <div class="patient-card" data-dni={dni}>
          <CardHead patient={patient} />
          {data.phoneNote && (
            <p class="warn small phone-note" role="note">
              {data.phoneNote}
            </p>
          )}
          <div class="patient-card-body">
            <section class="card-section patient-data" aria-label="Datos del paciente">
              <h3>Datos</h3>
              {data.canEdit && form ? (
                <PatientForm
                  form={form}
                  onForm={setForm}
                  choices={insurerChoices(insurers.data, patient)}
                  messages={messages}
                  problems={problems}
                  saving={saving}
                  changed={changed}
                  onSave={() => void save()}
                />
              ) : (
                <PatientFacts patient={patient} />
              )}
            </section>
            <section class="card-section patient-visits" aria-label="Turnos del paciente">
              <h3>Turnos</h3>
              <VisitList
                rows={data.appointments}
                onShow={
                  onShowAppointment &&
                  ((row) => {
                    const missing = agendaView ? agendaMissing(row, agendaView) : null;
                    setVisitNote(missing ?? '');
                    if (missing === null) onShowAppointment(row.id, row.localDate ?? '');
                  })
                }
              />
              {visitNote && (
                <p class="warn small visit-note" role="status">
                  {visitNote}
                </p>
              )}
              {data.ownOnly && <p class="muted small">Solo se muestran tus turnos con este paciente.</p>}
            </section>
          </div>
        </div>
      )}
    </Modal>
    {guard.dialog}
    </>
  );
}

function CardHead({ patient }: { patient: Patient }) {
  const absences = typeof patient.noShowCount === 'number' ? patient.noShowCount : 0;
  const coverage =
    patient.isPrivate === true
      ? 'Particular'
      : [textOf(patient.insurerName), textOf(patient.plan)].filter(Boolean).join(' ') || 'Sin cobertura';
  return (
    <div class="patient-head">
      <div>
        <p class="patient-name">
          {textOf(patient.lastName)}, {textOf(patient.firstName)}
        </p>
        <p class="muted">
          DNI {textOf(patient.dni) || patient.id} · {coverage}
        </p>
      </div>
      <span class={absences > 0 ? 'absences has-absences' : 'absences'}>{absencesText(absences)}</span>
    </div>
  );
}

interface PatientFormProps {
  form: PatientFields;
  onForm: (form: PatientFields) => void;
  choices: InsurerChoice[];
  messages: string[];
  problems: FieldProblems;
  saving: boolean;
  changed: boolean;
  onSave: () => void;
}

function PatientForm({ form, onForm, choices, messages, problems, saving, changed, onSave }: PatientFormProps) {
  const set = (change: Partial<PatientFields>) => onForm({ ...form, ...change });
  return (
    <form
      class="stack patient-form"
      noValidate
      onSubmit={(event) => {
        event.preventDefault();
        onSave();
      }}
    >
      <PatientDataFields fields={form} onChange={set} insurers={choices} emailLabel="Email" keepPlan problems={problems} />
      <ErrorList errors={messages} />
      <div class="actions">
        <ReasonButton
          type="submit"
          class="primary"
          blocked={saving ? 'Guardando los cambios…' : changed ? null : 'No hay cambios para guardar.'}
        >
          {saving ? 'Guardando…' : 'Guardar cambios'}
        </ReasonButton>
        {changed && !saving && <span class="muted small">Hay cambios sin guardar.</span>}
      </div>
    </form>
  );
}

/** The data of a patient the person may only read. */
function PatientFacts({ patient }: { patient: Patient }) {
  const insured = patient.isPrivate !== true && textOf(patient.insurerName) !== '';
  const rows: [string, string][] = [
    ['Celular', textOf(patient.phoneE164) || '—'],
    ['Email', textOf(patient.email) || '—'],
    ['Obra social', patient.isPrivate === true ? 'Particular' : textOf(patient.insurerName) || '—'],
  ];
  if (insured) {
    rows.push(['Plan', textOf(patient.plan) || '—'], ['Nº afiliado', textOf(patient.memberNumber) || '—']);
  }
  rows.push(['WhatsApp', patient.whatsappOptInAt ? 'Acepta recordatorios' : 'No aceptó recordatorios']);
  return (
    <dl class="detail-rows patient-facts">
      {rows.map(([term, value]) => (
        <Fragment key={term}>
          <dt>{term}</dt>
          <dd>{value}</dd>
        </Fragment>
      ))}
    </dl>
  );
}

interface VisitListProps {
  rows: PatientAppointmentRow[];
  onShow?: (row: PatientAppointmentRow) => void;
}

function VisitList({ rows, onShow }: VisitListProps) {
  if (rows.length === 0) return <p class="muted">Sin turnos.</p>;
  return (
    <div class="table-wrap visits-wrap">
      <table class="table visits">
        <thead>
          <tr>
            <th>Fecha y hora</th>
            <th>Profesional y tipo</th>
            <th>Estado</th>
          </tr>
        </thead>
        <tbody>
          {rows.map((row) => (
            <VisitRow key={row.id} row={row} onShow={onShow} />
          ))}
        </tbody>
      </table>
    </div>
  );
}

function VisitRow({ row, onShow }: { row: PatientAppointmentRow; onShow?: VisitListProps['onShow'] }) {
  const status = textOf(row.status);
  const cancelled = isCancelled(status);
  const cancelReason = textOf(row.cancelReason);
  const date = visitDate(row);
  const rowClass = [cancelled ? 'inactive' : '', row.next ? 'next-visit' : ''].filter(Boolean).join(' ');
  return (
    <tr class={rowClass || undefined} data-id={row.id}>
      <td class="visit-when">
        <div class="visit-date">
          {onShow && row.localDate ? (
            <button type="button" class="link" title="Ver en la agenda" onClick={() => onShow(row)}>
              {date}
            </button>
          ) : (
            date
          )}
        </div>
        <div class="visit-time">
          {visitTime(row)}
          {row.isOverbook === true && <span class="tag keep-case">ST</span>}
          {row.next && <span class="tag next-tag">Próximo</span>}
        </div>
      </td>
      <td>
        <div>{textOf(row.professionalName)}</div>
        {textOf(row.typeName) && <div class="muted small">{textOf(row.typeName)}</div>}
      </td>
      <td>
        {row.movedTo ? (
          <>
            <span class="badge tone-moved">Reprogramado</span>
            {cancelReason && <div class="muted small cancel-reason">{cancelReason}</div>}
          </>
        ) : (
          <>
            <span class={`badge tone-${status}`}>{statusLabel(status)}</span>
            {cancelled && cancelReason && <div class="muted small cancel-reason">Motivo: {cancelReason}</div>}
          </>
        )}
      </td>
    </tr>
  );
}
