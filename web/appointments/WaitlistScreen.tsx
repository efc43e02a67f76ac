// "Lista de espera": the patients who want an earlier or another time, oldest first, with what
// suits each of them; "+ Agregar a la lista" (a patient found by DNI or surname, or registered on
// the spot, and what would suit them) and "Quitar de la lista". A freed time offers itself to the
// entries it fits from the agenda and the round of notices; this screen keeps the list. It follows
// the list live, so an entry given a time or offered elsewhere shows so here.

import './agenda.css';

import { useEffect, useMemo, useState } from 'preact/hooks';

import { useConfirmDialog } from '../ui/ConfirmDialog';
import { DateField } from '../ui/DateField';
import { errorText } from '../ui/errorText';
import { Modal } from '../ui/Modal';
import type { Session } from '../ui/session';
import { showToast } from '../ui/toast';
import { hostCall, liveCollection, where } from '../store';
import { ProfessionalFilter } from './ProfessionalFilter';
import type { WaitlistEntry } from './contract.gen';
import { sortProfessionals } from './agendaDay';
import { professionalLabel, typeLabel, typesFor } from './bookingForm';
import { PatientCard } from './PatientCard';
import { PatientGroup, usePatientChoice } from './PatientGroup';
import { WeekdayPicks } from './WeekdayPicks';
import {
  APPOINTMENT_TYPES,
  INSURERS,
  PROFESSIONALS,
  WAITLIST,
  textOf,
  type AppointmentType,
  type Insurer,
  type Patient,
  type Professional,
} from './records';
import { clockText } from '../ui/practiceTime';

export interface WaitlistScreenProps {
  session: Session;
}

const ACTIVE = [where('active', '==', true)];

export function WaitlistScreen({ session }: WaitlistScreenProps) {
  const professionals = liveCollection<Professional>(PROFESSIONALS, ACTIVE);
  const sorted = useMemo(() => sortProfessionals(professionals.data), [professionals.data]);
  // Followed live: each change of the list asks the core for it again.
  const stored = liveCollection(WAITLIST);
  const [filter, setFilter] = useState('');
  const [entries, setEntries] = useState<WaitlistEntry[] | null>(null);
  const [error, setError] = useState('');
  const [adding, setAdding] = useState(false);
  const [removing, setRemoving] = useState<string | null>(null);
  const confirm = useConfirmDialog();
  const mine = session.role === 'MEDICO' ? (session.professionalId ?? '') : '';
  const shownFilter = mine || filter;

  useEffect(() => {
    let alive = true;
    hostCall('waitlistList', shownFilter ? { professionalId: shownFilter } : {})
      .then((list) => {
        if (!alive) return;
        setEntries(list);
        setError('');
      })
      .catch((failure: unknown) => alive && setError(errorText(failure)));
    return () => {
      alive = false;
    };
  }, [shownFilter, stored.data]);

  const remove = async (entry: WaitlistEntry) => {
    const yes = await confirm.ask({
      title: 'Quitar de la lista',
      text: `¿Sacar a ${entry.patientName} de la lista de espera?`,
      ok: 'Quitar de la lista',
      danger: true,
    });
    if (!yes) return;
    setRemoving(entry.id);
    try {
      await hostCall('waitlistRemove', { id: entry.id });
      showToast(`${entry.patientName} salió de la lista de espera.`);
    } catch (failure) {
      setError(errorText(failure));
    } finally {
      setRemoving(null);
    }
  };

  return (
    <div class="waitlist-host" data-screen="lista-espera">
      <div class="stack waitlist-screen">
        <div class="screen-head">
          <h2>Lista de espera</h2>
          {!mine && sorted.length > 1 && (
            <ProfessionalFilter professionals={sorted} value={filter} onValue={setFilter} />
          )}
          <span class="topbar-gap" />
          <button type="button" class="primary" onClick={() => setAdding(true)}>
            + Agregar a la lista
          </button>
        </div>
        <p class="muted small">
          Cuando se libera un horario (una cancelación, un turno movido), el turno liberado muestra quiénes de esta lista
          lo pueden tomar, con «Ofrecer por WhatsApp» y «Dar el turno».
        </p>
        {error && (
          <p class="error" role="alert">
            {error}
          </p>
        )}
        {entries === null ? (
          !error && <p class="muted">Cargando la lista…</p>
        ) : entries.length === 0 ? (
          <p class="muted waitlist-empty">No hay nadie en la lista de espera.</p>
        ) : (
          <ol class="card waitlist-list" aria-label="Lista de espera">
            {entries.map((entry) => (
              <li key={entry.id} class={`waitlist-row${entry.expired ? ' expired' : ''}`} data-id={entry.id}>
                <div class="waitlist-who">
                  <strong>{entry.patientName}</strong>
                  <span class="muted small">
                    DNI {entry.patientDni} · {entry.professionalName ?? 'Cualquier profesional'}
                    {entry.typeName ? ` · ${entry.typeName}` : ''}
                  </span>
                  <span class="small waitlist-when">{entry.when}</span>
                  {entry.note && <span class="small waitlist-note">{entry.note}</span>}
                </div>
                <div class="waitlist-state small">
                  {entry.createdAt && <span class="muted">Desde el {shortDate(entry.createdAt.toMillis())}</span>}
                  {entry.expired && <span class="tag warn-tag">Vencida</span>}
                  {entry.lastOffer && (
                    <span class="muted">
                      Ofrecido {entry.lastOffer.time} (a las {clockText(entry.lastOffer.at.toMillis())})
                    </span>
                  )}
                </div>
                <button
                  type="button"
                  disabled={removing === entry.id}
                  aria-label={`Quitar a ${entry.patientName} de la lista`}
                  onClick={() => void remove(entry)}
                >
                  {removing === entry.id ? 'Quitando…' : 'Quitar de la lista'}
                </button>
              </li>
            ))}
          </ol>
        )}
      </div>
      {adding && (
        <AddToWaitlist
          professionals={mine ? sorted.filter((professional) => professional.id === mine) : sorted}
          fixedProfessional={mine || null}
          onClose={() => setAdding(false)}
          onAdded={(name) => {
            setAdding(false);
            showToast(`${name} quedó en la lista de espera.`);
          }}
        />
      )}
      {confirm.dialog}
    </div>
  );
}

function shortDate(millis: number): string {
  return new Intl.DateTimeFormat('es-AR', {
    timeZone: 'America/Argentina/Buenos_Aires',
    day: 'numeric',
    month: 'numeric',
  }).format(millis);
}

interface AddProps {
  professionals: readonly Professional[];
  /** A professional adds only to their own list. */
  fixedProfessional: string | null;
  onClose: () => void;
  onAdded: (patientName: string) => void;
}

interface WaitlistForm {
  professionalId: string;
  typeId: string;
  weekdays: number[];
  fromTime: string;
  toTime: string;
  fromDate: string;
  toDate: string;
  note: string;
}

function AddToWaitlist({ professionals, fixedProfessional, onClose, onAdded }: AddProps) {
  const [error, setError] = useState('');
  const [saving, setSaving] = useState(false);
  const [cardDni, setCardDni] = useState<string | null>(null);
  const [form, setForm] = useState<WaitlistForm>({
    professionalId: fixedProfessional ?? '',
    typeId: '',
    weekdays: [],
    fromTime: '',
    toTime: '',
    fromDate: '',
    toDate: '',
    note: '',
  });
  const patient = usePatientChoice(setError);
  const types = liveCollection<AppointmentType>(APPOINTMENT_TYPES, ACTIVE);
  const insurers = liveCollection<Insurer>(INSURERS, ACTIVE);
  const typeList = form.professionalId
    ? typesFor(types.data, form.professionalId)
    : types.data.filter((type) => !type.professionalId);
  const professional = professionals.find((item) => item.id === form.professionalId);
  const set = (change: Partial<WaitlistForm>) => setForm((shown) => ({ ...shown, ...change }));

  const add = async () => {
    if (saving) return;
    setError('');
    if (patient.chosen === null && patient.form === null) {
      setError('Elegí o cargá un paciente.');
      return;
    }
    setSaving(true);
    try {
      let chosen: Patient | null = patient.chosen;
      if (chosen === null && patient.form !== null) {
        if (!(await patient.checkForm())) return;
        chosen = (await hostCall('registerPatient', patient.form)) as Patient;
        patient.choose(chosen);
      }
      const dni = textOf(chosen?.dni) || (chosen?.id ?? '');
      await hostCall('waitlistAdd', {
        patientDni: dni,
        ...(form.professionalId ? { professionalId: form.professionalId } : {}),
        ...(form.typeId ? { typeId: form.typeId } : {}),
        weekdays: form.weekdays,
        ...(form.fromTime ? { fromTime: form.fromTime } : {}),
        ...(form.toTime ? { toTime: form.toTime } : {}),
        ...(form.fromDate ? { fromDate: form.fromDate } : {}),
        ...(form.toDate ? { toDate: form.toDate } : {}),
        ...(form.note.trim() ? { note: form.note } : {}),
      });
      onAdded(`${textOf(chosen?.lastName)}, ${textOf(chosen?.firstName)}`);
    } catch (failure) {
      setError(errorText(failure));
    } finally {
      setSaving(false);
    }
  };

  return (
    <>
      <Modal
        title="Agregar a la lista de espera"
        wide
        escapeCloses={false}
        closing={!saving}
        onClose={onClose}
        footer={
          <>
            <button type="button" disabled={saving} onClick={onClose}>
              Cancelar
            </button>
            <button type="button" class="primary" disabled={saving} onClick={() => void add()}>
              {saving ? 'Agregando…' : 'Agregar a la lista'}
            </button>
          </>
        }
      >
        {/* not a form: the patient search inside is one of its own */}
        <div class="booking waitlist-form">
          <PatientGroup choice={patient} professional={professional} insurers={insurers.data} onOpenCard={setCardDni} />
          <fieldset class="group">
            <legend>Qué le sirve</legend>
            <div class="form-row">
              <label class="field">
                <span class="field-label">Profesional</span>
                <select
                  value={form.professionalId}
                  disabled={fixedProfessional !== null}
                  onChange={(event) => set({ professionalId: event.currentTarget.value, typeId: '' })}
                >
                  <option value="">Cualquier profesional</option>
                  {professionals.map((item) => (
                    <option key={item.id} value={item.id}>
                      {professionalLabel(item)}
                    </option>
                  ))}
                </select>
              </label>
              <label class="field">
                <span class="field-label">Tipo de turno</span>
                <select value={form.typeId} onChange={(event) => set({ typeId: event.currentTarget.value })}>
                  <option value="">Cualquiera</option>
                  {typeList.map((type) => (
                    <option key={type.id} value={type.id}>
                      {typeLabel(type)}
                    </option>
                  ))}
                </select>
              </label>
            </div>
            <div class="field">
              <span class="field-label">Días (ninguno: cualquier día)</span>
              <WeekdayPicks days={form.weekdays} onDays={(weekdays) => set({ weekdays })} label="Días que le sirven" />
            </div>
            <div class="form-row">
              <label class="field">
                <span class="field-label">Desde la hora</span>
                <input type="time" step={300} value={form.fromTime} onInput={(event) => set({ fromTime: event.currentTarget.value })} />
              </label>
              <label class="field">
                <span class="field-label">Hasta la hora</span>
                <input type="time" step={300} value={form.toTime} onInput={(event) => set({ toTime: event.currentTarget.value })} />
              </label>
              <div class="field">
                <span class="field-label">Desde el día</span>
                <DateField label="Desde el día" value={form.fromDate} allowEmpty onValue={(fromDate) => set({ fromDate })} />
              </div>
              <div class="field">
                <span class="field-label">Hasta el día</span>
                <DateField label="Hasta el día" value={form.toDate} allowEmpty onValue={(toDate) => set({ toDate })} />
              </div>
            </div>
            <label class="field">
              <span class="field-label">Nota (opcional)</span>
              <input
                type="text"
                maxLength={200}
                autoComplete="off"
                placeholder="Prefiere que lo llamen a la tarde"
                value={form.note}
                onInput={(event) => set({ note: event.currentTarget.value })}
              />
            </label>
          </fieldset>
          {error && (
            <p class="error form-error" role="alert">
              {error}
            </p>
          )}
        </div>
      </Modal>
      {cardDni !== null && <PatientCard dni={cardDni} onClose={() => setCardDni(null)} onGive={() => setCardDni(null)} />}
    </>
  );
}
