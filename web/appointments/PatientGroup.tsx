// The booking dialog's "Paciente" group: finding the patient by DNI or surname, the chosen
// patient's band with the insurer warning, and the quick registration of a DNI that is not on
// file. The state lives in usePatientChoice so that "Dar turno" can register and book with it.
// The chosen patient's band opens the patient's card ("Ver ficha"). What the search or the
// registration runs into is shown by the field it is about: the search's own words under the
// search line, a refused phone or e-mail under its field (checked by the core as the field is
// left, and again when "Dar turno" registers).

import type { ComponentChildren } from 'preact';
import { useEffect, useRef, useState } from 'preact/hooks';

import { counted } from '../ui/counted';
import { errorText } from '../ui/errorText';
import { hostCall } from '../store';
import type { PatientFields } from './patientCard';
import { insurerWarning, matchLabel, moreMatchesText, patientCoverage } from './bookingForm';
import { insurerChoice } from './patientCard';
import { PatientDataFields, type FieldProblems } from './PatientFields';
import { PATIENTS, textOf, type Insurer, type Patient, type Professional } from './records';

/** The quick registration's fields as typed; the core trims and normalises them. */
export interface RegistrationForm {
  dni: string;
  firstName: string;
  lastName: string;
  phone: string;
  email: string;
  insurerId: string | null;
  plan: string;
  memberNumber: string;
  whatsappConsent: boolean;
}

export function emptyRegistrationForm(dni: string): RegistrationForm {
  return {
    dni,
    firstName: '',
    lastName: '',
    phone: '',
    email: '',
    insurerId: null,
    plan: '',
    memberNumber: '',
    whatsappConsent: true,
  };
}

export interface PatientChoice {
  searchText: string;
  setSearchText: (text: string) => void;
  matches: Patient[];
  /** How many more matched than are listed. */
  more: number;
  chosen: Patient | null;
  /** The registration form while a DNI not on file is being registered; null otherwise. */
  form: RegistrationForm | null;
  setForm: (form: RegistrationForm) => void;
  search: (text: string) => Promise<void>;
  /** Chooses the stored patient with that DNI (a caller's, never typed), or registers it. */
  chooseDni: (dni: string) => Promise<void>;
  choose: (patient: Patient) => void;
  /** "Cambiar": back to the search and its matches. */
  change: () => void;
  /** "volver a buscar": out of the registration. */
  leaveRegistration: () => void;
  /** The search's own words (nothing found, a DNI of the wrong length), shown by the search. */
  searchMessage: string;
  /** The core's refusals of the registration's fields, by field. */
  problems: FieldProblems;
  /** Asks the core about the registration as typed; shows what it refuses by each field (only
   * `field`'s, when given, so a field not reached yet is not blamed). Answers whether it may be sent. */
  checkForm: (field?: keyof PatientFields) => Promise<boolean>;
}

/** `setError` receives a failure of the search itself, or "" when a search starts. */
export function usePatientChoice(setError: (text: string) => void): PatientChoice {
  const [searchMessage, setSearchMessage] = useState('');
  const [problems, setProblems] = useState<FieldProblems>({});
  const [searchText, setSearchText] = useState('');
  const [matches, setMatches] = useState<Patient[]>([]);
  const [more, setMore] = useState(0);
  const [chosen, setChosen] = useState<Patient | null>(null);
  const [form, setRegistrationForm] = useState<RegistrationForm | null>(null);
  // An edited field's refusal goes: what is typed there now has not been refused.
  const setForm = (next: RegistrationForm | null) => {
    if (next !== null && form !== null) {
      setProblems((shown) => {
        const kept = { ...shown };
        for (const key of Object.keys(shown) as (keyof FieldProblems)[]) {
          if (key in next && next[key as keyof RegistrationForm] !== form[key as keyof RegistrationForm]) delete kept[key];
        }
        return kept;
      });
    }
    setRegistrationForm(next);
  };
  // Only the newest search's answer counts.
  const latest = useRef(0);
  useEffect(
    () => () => {
      latest.current = -1;
    },
    [],
  );

  const search = async (text: string) => {
    const typed = text.trim();
    if (typed === '') return;
    const request = ++latest.current;
    setError('');
    setSearchMessage('');
    setProblems({});
    setChosen(null);
    setForm(null);
    setMatches([]);
    setMore(0);
    try {
      const found = await hostCall('searchPatients', { text: typed });
      if (request !== latest.current) return;
      const patients = found.patients as Patient[];
      if (found.message) setSearchMessage(found.message);
      if (found.mode === 'dni') {
        if (patients[0]) setChosen(patients[0]);
        else if (found.newPatientDni) setForm(emptyRegistrationForm(found.newPatientDni));
        return;
      }
      setMatches(patients);
      setMore(found.more ?? 0);
    } catch (failure) {
      if (request === latest.current) setError(errorText(failure));
    }
  };

  // A DNI handed over by another screen is the patient's id: read it as it is, whatever its length
  // (a search reads only 6 to 9 digits as a DNI).
  const chooseDni = async (dni: string) => {
    const request = ++latest.current;
    setError('');
    setSearchMessage('');
    setProblems({});
    setChosen(null);
    setForm(null);
    setMatches([]);
    setMore(0);
    try {
      const found = await hostCall('store.get', { path: `${PATIENTS}/${dni}` });
      if (request !== latest.current) return;
      if (found.exists && found.data) setChosen({ ...found.data, id: found.id } as Patient);
      else setForm(emptyRegistrationForm(dni));
    } catch (failure) {
      if (request === latest.current) setError(errorText(failure));
    }
  };

  const checkForm = async (field?: keyof PatientFields) => {
    if (form === null) return true;
    const { dni: _dni, insurerId, ...typed } = form;
    const answer = await hostCall('checkPatientForm', { ...typed, insurerId: insurerId ?? '' });
    const found: FieldProblems = {};
    answer.fields.forEach((name, index) => {
      if (found[name] === undefined) found[name] = answer.messages[index];
    });
    setProblems((shown) => {
      if (field === undefined) return found;
      const { [field]: _old, ...others } = shown;
      return found[field] ? { ...others, [field]: found[field] } : others;
    });
    return answer.messages.length === 0;
  };

  return {
    searchMessage,
    problems,
    checkForm,
    searchText,
    setSearchText,
    matches,
    more,
    chosen,
    form,
    setForm,
    search,
    chooseDni,
    choose: (patient) => {
      setChosen(patient);
      setForm(null);
    },
    change: () => setChosen(null),
    leaveRegistration: () => {
      setForm(null);
      setProblems({});
    },
  };
}

interface PatientGroupProps {
  choice: PatientChoice;
  professional: Professional | undefined;
  insurers: readonly Insurer[];
  onOpenCard: (dni: string) => void;
  /** The patient cannot be changed (an appointment being moved keeps its patient). */
  fixed?: boolean;
  /** Shown under the chosen patient's band. */
  notes?: ComponentChildren;
}

export function PatientGroup({ choice, professional, insurers, onOpenCard, fixed = false, notes }: PatientGroupProps) {
  const { chosen, form } = choice;
  return (
    <fieldset class="group patient-group">
      <legend>Paciente</legend>
      {chosen ? (
        <>
          <ChosenPatient
            patient={chosen}
            professional={professional}
            onChange={fixed ? null : choice.change}
            onOpenCard={onOpenCard}
          />
          {notes}
        </>
      ) : form ? (
        <Registration
          form={form}
          onForm={choice.setForm}
          insurers={insurers}
          onLeave={choice.leaveRegistration}
          problems={choice.problems}
          onLeaveField={(field) => void choice.checkForm(field).catch(() => undefined)}
        />
      ) : (
        <PatientSearch choice={choice} />
      )}
    </fieldset>
  );
}

function PatientSearch({ choice }: { choice: PatientChoice }) {
  const inputRef = useRef<HTMLInputElement>(null);
  useEffect(() => inputRef.current?.focus(), []);
  return (
    <>
      <form
        class="search-row"
        onSubmit={(event) => {
          event.preventDefault();
          void choice.search(choice.searchText);
        }}
      >
        <input
          ref={inputRef}
          type="search"
          class="patient-search"
          placeholder="DNI o apellido"
          aria-label="Buscar paciente por DNI o apellido"
          autoComplete="off"
          value={choice.searchText}
          onInput={(event) => choice.setSearchText(event.currentTarget.value)}
        />
        <button type="submit">Buscar</button>
      </form>
      {choice.searchMessage && (
        <p class="field-error search-message" role="alert">
          {choice.searchMessage}
        </p>
      )}
      {choice.matches.length > 0 && (
        <ul class="matches">
          {choice.matches.map((patient) => (
            <li key={patient.id}>
              <button type="button" class="link" onClick={() => choice.choose(patient)}>
                {matchLabel(patient)}
              </button>
            </li>
          ))}
          {choice.more > 0 && <li class="muted small more-matches">{moreMatchesText(choice.more)}</li>}
        </ul>
      )}
    </>
  );
}

interface ChosenPatientProps {
  patient: Patient;
  professional: Professional | undefined;
  onChange: (() => void) | null;
  onOpenCard: (dni: string) => void;
}

function ChosenPatient({ patient, professional, onChange, onOpenCard }: ChosenPatientProps) {
  const dni = textOf(patient.dni) || patient.id;
  const absences = typeof patient.noShowCount === 'number' ? patient.noShowCount : 0;
  const warning = insurerWarning(patient, professional);
  // Choosing a patient removes the search that held the focus; the band takes it, so the keyboard
  // goes on from here (type above, times below) rather than from the top of the dialog.
  const band = useRef<HTMLDivElement>(null);
  useEffect(() => {
    const active = document.activeElement;
    if (active === null || active === document.body) band.current?.focus({ preventScroll: true });
  }, []);
  return (
    <>
      <div class="patient-band" ref={band} tabIndex={-1}>
        <span class="band-text">
          <strong>
            {textOf(patient.lastName)}, {textOf(patient.firstName)}
          </strong>
          {` · DNI ${dni} · ${patientCoverage(patient)}`}
          {absences > 0 && <span class="tag warn-tag">{counted(absences, 'ausencia', 'ausencias')}</span>}
        </span>
        <span class="band-links">
          <button type="button" class="link" onClick={() => onOpenCard(dni)}>
            Ver ficha
          </button>
          {onChange && (
            <button type="button" class="link" onClick={onChange}>
              Cambiar
            </button>
          )}
        </span>
      </div>
      {warning && <p class="warn small insurer-warning">{warning}</p>}
    </>
  );
}

interface RegistrationProps {
  form: RegistrationForm;
  onForm: (form: RegistrationForm) => void;
  insurers: readonly Insurer[];
  onLeave: () => void;
  problems: FieldProblems;
  onLeaveField: (field: 'phone' | 'email') => void;
}

function Registration({ form, onForm, insurers, onLeave, problems, onLeaveField }: RegistrationProps) {
  // the registration sends "Particular" as a null insurer
  const set = ({ insurerId, ...change }: Partial<PatientFields>) =>
    onForm({ ...form, ...change, ...(insurerId === undefined ? {} : { insurerId: insurerId || null }) });
  const firstRef = useRef<HTMLInputElement>(null);
  useEffect(() => firstRef.current?.focus(), [form.dni]);

  return (
    <div class="registration">
      <p class="muted">
        DNI {form.dni} no está cargado. Alta rápida:{' '}
        <button type="button" class="link" onClick={onLeave}>
          volver a buscar
        </button>
      </p>
      <PatientDataFields
        fields={{ ...form, insurerId: form.insurerId ?? '' }}
        onChange={set}
        insurers={insurers.map(insurerChoice)}
        emailLabel="Email (para la confirmación)"
        firstRef={firstRef}
        problems={problems}
        onLeave={onLeaveField}
      />
    </div>
  );
}
