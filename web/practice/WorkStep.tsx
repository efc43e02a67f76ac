// The setup wizard's second step: working alone or with front desk, the starter catalog, and the
// first professional.

import { TextField } from '../ui/TextField';
import type { ProfessionalForm } from './contract.gen';
import { StepHeading, useFocusOnShow } from './wizardStep';

const CATALOG_TEXT =
  'Cargar obras sociales comunes (OSDE, Swiss Medical, IOMA, PAMI…) y tipos de turno de ejemplo';
const SAMPLE_HOURS_TEXT =
  'Te dejamos un horario de ejemplo (lunes a viernes de 9 a 13). Lo cambiás en Administración › Profesionales.';

interface WorkStepProps {
  solo: boolean;
  onSolo: (solo: boolean) => void;
  catalog: boolean;
  onCatalog: (catalog: boolean) => void;
  professional: ProfessionalForm;
  onProfessional: (professional: ProfessionalForm) => void;
}

export function WorkStep({ solo, onSolo, catalog, onCatalog, professional, onProfessional }: WorkStepProps) {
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
