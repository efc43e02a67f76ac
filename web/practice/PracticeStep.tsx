// The setup wizard's first step: the practice's name and how patients reach it.

import { TextField } from '../ui/TextField';
import type { PracticeForm } from './contract.gen';
import { StepHeading, useFocusOnShow } from './wizardStep';

const PRACTICE_TEXT =
  'Estos datos salen en los mensajes que les mandás a los pacientes. Se pueden cambiar después.';

export function PracticeStep({ form, onChange }: { form: PracticeForm; onChange: (form: PracticeForm) => void }) {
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
