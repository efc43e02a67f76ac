// First-run setup: the practice, the way of working and the owner, in three steps. When the
// practice already exists (an earlier setup stopped after writing it, or its owner can no longer
// sign in) only the owner step is left.

import { useState } from 'preact/hooks';

import { errorText } from '../ui/errorText';
import { isCompletePin } from '../ui/pin';
import { ORG_ID } from '../ui/session';
import { hostCall, liveDocument } from '../store';
import type { PracticeForm, ProfessionalForm } from './contract.gen';
import { OwnerStep } from './OwnerStep';
import { PracticeStep } from './PracticeStep';
import { WorkStep } from './WorkStep';

type Step = 1 | 2 | 3;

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
