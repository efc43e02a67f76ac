// First-run setup: the practice, the way of working and the owner, in three steps. When the
// practice already exists (an earlier setup stopped after writing it, or its owner can no longer
// sign in) only the owner step is left.

import type { ComponentChildren } from 'preact';
import { useEffect, useRef, useState } from 'preact/hooks';

import { errorText } from '../ui/errorText';
import { isCompletePin } from '../ui/pin';
import { PinField } from '../ui/PinField';
import { TextField } from '../ui/TextField';
import { ORG_ID } from '../ui/session';
import { hostCall, liveDocument, type PracticeForm, type ProfessionalForm } from '../store';

type Step = 1 | 2 | 3;

const PRACTICE_TEXT =
  'Estos datos salen en los mensajes que les mandás a los pacientes. Se pueden cambiar después.';
const CATALOG_TEXT =
  'Cargar obras sociales comunes (OSDE, Swiss Medical, IOMA, PAMI…) y tipos de turno de ejemplo';
const SAMPLE_HOURS_TEXT =
  'Te dejamos un horario de ejemplo (lunes a viernes de 9 a 13). Lo cambiás en Administración › Profesionales.';
const OWNER_TEXT =
  'El dueño maneja todo (Administración) y no se lo puede quitar. Cada vez que abras Quelvo vas a entrar con este PIN de 4 números.';

export interface SetupWizardProps {
  /** Whether the practice existed at boot; used until the live reading arrives. */
  practiceExists: boolean;
  onDone: () => void;
}

const emptyPractice: PracticeForm = { name: '', phone: '', address: '', email: '' };
const emptyProfessional: ProfessionalForm = { firstName: '', lastName: '', specialty: '', licenseNational: '' };

/** The owner's name a professional working alone gets by default. */
export function ownerNameFrom(professional: ProfessionalForm): string {
  return `${professional.firstName.trim()} ${professional.lastName.trim()}`.trim();
}

/** The first of the owner step's checks that fails, or null. */
export function ownerStepError(fullName: string, pin: string, repeated: string): string | null {
  if (fullName.trim().length < 2) return 'Poné tu nombre.';
  if (!isCompletePin(pin)) return 'El PIN tiene que tener 4 números.';
  if (pin !== repeated) return 'Los dos PIN no coinciden.';
  return null;
}

export function SetupWizard({ practiceExists: existedAtBoot, onDone }: SetupWizardProps) {
  // Read afresh at every drawing: once the practice is written, only the owner step is left.
  const practice = liveDocument(`orgs/${ORG_ID}`);
  const practiceExists = practice === undefined ? existedAtBoot : practice !== null;

  const [step, setStep] = useState<Step>(existedAtBoot ? 3 : 1);
  const [practiceForm, setPracticeForm] = useState<PracticeForm>(emptyPractice);
  const [solo, setSolo] = useState(false);
  const [catalog, setCatalog] = useState(true);
  const [professional, setProfessional] = useState<ProfessionalForm>(emptyProfessional);
  const [ownerName, setOwnerName] = useState('');
  const [pin, setPin] = useState('');
  const [repeatedPin, setRepeatedPin] = useState('');
  const [error, setError] = useState('');
  const [busy, setBusy] = useState(false);

  const shownStep: Step = practiceExists ? 3 : step;

  const finish = async () => {
    const problem = ownerStepError(ownerName, pin, repeatedPin);
    if (problem) {
      setError(problem);
      return;
    }
    setBusy(true);
    try {
      let professionalId: string | null = null;
      if (!practiceExists) {
        professionalId = await hostCall('createPractice', {
          practice: practiceForm,
          solo,
          catalog,
          professional,
        });
      }
      await hostCall(
        'createOwner',
        professionalId ? { fullName: ownerName, pin, professionalId } : { fullName: ownerName, pin },
      );
      onDone();
    } catch (failure) {
      setError(errorText(failure));
    } finally {
      setBusy(false);
    }
  };

  const submit = (event: Event) => {
    event.preventDefault();
    if (busy) return;
    setError('');
    if (shownStep === 1) {
      if (practiceForm.name.trim().length < 2) setError('Poné el nombre del consultorio.');
      else setStep(2);
      return;
    }
    if (shownStep === 2) {
      if (solo && professional.lastName.trim().length < 2) {
        setError('Poné tu apellido (sale en la agenda y en los avisos).');
        return;
      }
      if (solo && ownerName.trim() === '') setOwnerName(ownerNameFrom(professional));
      setStep(3);
      return;
    }
    void finish();
  };

  const back = () => {
    setError('');
    setStep((current) => (current === 3 ? 2 : 1));
  };

  const stepCount = practiceExists ? 1 : 3;
  const stepNumber = practiceExists ? 1 : shownStep;
  const mainLabel = busy ? 'Preparando…' : shownStep === 3 ? 'Empezar' : 'Siguiente';

  return (
    <div class="wizard-screen">
      <form class="card stack wizard" onSubmit={submit}>
        <div class="wizard-head">
          <p class="muted small">
            Paso {stepNumber} de {stepCount}
          </p>
        </div>
        {shownStep === 1 && (
          <PracticeStep form={practiceForm} onChange={setPracticeForm} />
        )}
        {shownStep === 2 && (
          <WorkStep
            solo={solo}
            onSolo={setSolo}
            catalog={catalog}
            onCatalog={setCatalog}
            professional={professional}
            onProfessional={setProfessional}
          />
        )}
        {shownStep === 3 && (
          <OwnerStep
            practiceExists={practiceExists}
            name={ownerName}
            onName={setOwnerName}
            pin={pin}
            onPin={setPin}
            repeated={repeatedPin}
            onRepeated={setRepeatedPin}
          />
        )}
        <p class="error form-error" role="alert">
          {error}
        </p>
        <div class="wizard-foot">
          {!practiceExists && shownStep > 1 && (
            <button type="button" class="link" onClick={back}>
              ← Atrás
            </button>
          )}
          <button type="submit" class="primary" disabled={busy}>
            {mainLabel}
          </button>
        </div>
      </form>
    </div>
  );
}

/** Puts the keyboard in the step's first field when the step appears. */
function useFocusOnShow<T extends HTMLElement>() {
  const ref = useRef<T>(null);
  useEffect(() => ref.current?.focus(), []);
  return ref;
}

function StepHeading({ title, children }: { title: string; children?: ComponentChildren }) {
  return (
    <div class="wizard-head">
      <h1>{title}</h1>
      {children}
    </div>
  );
}

function PracticeStep({ form, onChange }: { form: PracticeForm; onChange: (form: PracticeForm) => void }) {
  const first = useFocusOnShow<HTMLInputElement>();
  const set = (key: keyof PracticeForm) => (value: string) => onChange({ ...form, [key]: value });
  return (
    <>
      <StepHeading title="Tu consultorio">
        <p class="muted">{PRACTICE_TEXT}</p>
      </StepHeading>
      <div class="form-row">
        <TextField
          label="Nombre del consultorio"
          value={form.name}
          onValue={set('name')}
          placeholder="Consultorio Dra. Gómez"
          required
          inputRef={first}
        />
        <TextField
          label="Teléfono / WhatsApp"
          type="tel"
          value={form.phone}
          onValue={set('phone')}
          placeholder="11 4567-8901"
        />
      </div>
      <div class="form-row">
        <TextField
          label="Dirección"
          value={form.address}
          onValue={set('address')}
          placeholder="Av. Corrientes 1234, CABA"
        />
        <TextField label="Correo" type="email" value={form.email} onValue={set('email')} />
      </div>
    </>
  );
}

interface WorkStepProps {
  solo: boolean;
  onSolo: (solo: boolean) => void;
  catalog: boolean;
  onCatalog: (catalog: boolean) => void;
  professional: ProfessionalForm;
  onProfessional: (professional: ProfessionalForm) => void;
}

function WorkStep({ solo, onSolo, catalog, onCatalog, professional, onProfessional }: WorkStepProps) {
  const set = (key: keyof ProfessionalForm) => (value: string) => onProfessional({ ...professional, [key]: value });
  return (
    <>
      <StepHeading title="¿Cómo trabajás?" />
      <div class="choices" role="radiogroup">
        <Choice
          chosen={!solo}
          onChoose={() => onSolo(false)}
          title="Consultorio con secretaría o varios profesionales"
          line="La secretaría da los turnos; cada profesional ve su agenda."
        />
        <Choice
          chosen={solo}
          onChoose={() => onSolo(true)}
          title="Trabajo solo"
          line="Una sola agenda: vos das los turnos y atendés."
        />
      </div>
      {solo && <ProfessionalFields professional={professional} set={set} />}
      <label class="check">
        <input type="checkbox" checked={catalog} onChange={(event) => onCatalog(event.currentTarget.checked)} />
        <span>{CATALOG_TEXT}</span>
      </label>
      {solo && (
        <p class="muted small">{SAMPLE_HOURS_TEXT}</p>
      )}
    </>
  );
}

interface ChoiceProps {
  chosen: boolean;
  onChoose: () => void;
  title: string;
  line: string;
}

function Choice({ chosen, onChoose, title, line }: ChoiceProps) {
  return (
    <label class={chosen ? 'choice chosen' : 'choice'}>
      <input type="radio" name="way-of-working" checked={chosen} onChange={onChoose} />
      <span class="choice-text">
        <strong>{title}</strong>
        <span class="muted">{line}</span>
      </span>
    </label>
  );
}

interface ProfessionalFieldsProps {
  professional: ProfessionalForm;
  set: (key: keyof ProfessionalForm) => (value: string) => void;
}

function ProfessionalFields({ professional, set }: ProfessionalFieldsProps) {
  const first = useFocusOnShow<HTMLInputElement>();
  return (
    <div class="form-row">
      <TextField label="Nombre" value={professional.firstName} onValue={set('firstName')} inputRef={first} />
      <TextField label="Apellido" value={professional.lastName} onValue={set('lastName')} required />
      <TextField
        label="Especialidad"
        value={professional.specialty}
        onValue={set('specialty')}
        placeholder="Kinesiología"
      />
      <TextField
        label="Matrícula"
        value={professional.licenseNational}
        onValue={set('licenseNational')}
        placeholder="MN 12345"
      />
    </div>
  );
}

interface OwnerStepProps {
  practiceExists: boolean;
  name: string;
  onName: (name: string) => void;
  pin: string;
  onPin: (pin: string) => void;
  repeated: string;
  onRepeated: (pin: string) => void;
}

function OwnerStep({ practiceExists, name, onName, pin, onPin, repeated, onRepeated }: OwnerStepProps) {
  const first = useFocusOnShow<HTMLInputElement>();
  return (
    <>
      <StepHeading title={practiceExists ? 'Elegí quién es el dueño' : 'Vos, el dueño'}>
        <p class="muted">{OWNER_TEXT}</p>
      </StepHeading>
      <TextField label="Tu nombre" value={name} onValue={onName} required inputRef={first} />
      <div class="form-row">
        <PinField label="PIN (4 números)" value={pin} onChange={onPin} />
        <PinField label="Repetí el PIN" value={repeated} onChange={onRepeated} />
      </div>
    </>
  );
}
