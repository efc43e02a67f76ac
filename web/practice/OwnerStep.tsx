// The setup wizard's last step: the owner's name and PIN, typed twice.

import { PinField } from '../ui/PinField';
import { TextField } from '../ui/TextField';
import { StepHeading, useFocusOnShow } from './wizardStep';

const OWNER_TEXT =
  'El dueño maneja todo (Administración) y no se lo puede quitar. Cada vez que abras Quelvo vas a entrar con este PIN de 4 números.';

interface OwnerStepProps {
  practiceExists: boolean;
  name: string;
  onName: (name: string) => void;
  pin: string;
  onPin: (pin: string) => void;
  repeated: string;
  onRepeated: (pin: string) => void;
}

export function OwnerStep({ practiceExists, name, onName, pin, onPin, repeated, onRepeated }: OwnerStepProps) {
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
