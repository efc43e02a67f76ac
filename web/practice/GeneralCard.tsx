// The professional editor's first card: name, specialties, licences, telephone and the colour
// their appointments take in the agenda.

import { TextField } from '../ui/TextField';
import type { ProfessionalRecord } from './contract.gen';
import { PALETTE } from './professionals';

interface GeneralCardProps {
  copy: ProfessionalRecord;
  change: (fields: Partial<ProfessionalRecord>) => void;
  specialties: string;
  onSpecialties: (text: string) => void;
}

export function GeneralCard({ copy, change, specialties, onSpecialties }: GeneralCardProps) {
  return (
    <section class="card stack">
      <div class="form-row">
        <TextField label="Nombre" value={copy.firstName} onValue={(firstName) => change({ firstName })} />
        <TextField label="Apellido" value={copy.lastName} onValue={(lastName) => change({ lastName })} />
        <TextField
          label="Especialidades (separadas por coma)"
          value={specialties}
          onValue={onSpecialties}
          placeholder="Clínica médica, Cardiología"
        />
      </div>
      <div class="form-row">
        <TextField
          label="Matrícula nacional"
          value={copy.licenseNational}
          onValue={(licenseNational) => change({ licenseNational })}
        />
        <TextField
          label="Matrícula provincial"
          value={copy.licenseProvincial}
          onValue={(licenseProvincial) => change({ licenseProvincial })}
        />
        <ColorChoice color={copy.color} onColor={(color) => change({ color })} />
      </div>
      <div class="actions check-row">
        <label class="check">
          <input
            type="checkbox"
            checked={copy.active === true}
            onChange={(event) => change({ active: event.currentTarget.checked })}
          />
          <span>Activo</span>
        </label>
        <label class="check">
          <input
            type="checkbox"
            checked={copy.onlineBooking === true}
            onChange={(event) => change({ onlineBooking: event.currentTarget.checked })}
          />
          <span>Acepta reserva online</span>
        </label>
      </div>
    </section>
  );
}

function ColorChoice({ color, onColor }: { color: string | undefined; onColor: (color: string) => void }) {
  // A colour stored from elsewhere stays offered, so opening the editor never changes it.
  const colors: readonly string[] =
    color && !(PALETTE as readonly string[]).includes(color) ? [...PALETTE, color] : PALETTE;
  return (
    <div class="field">
      <span class="field-label" id="professional-color-label">
        Color en la agenda
      </span>
      <div class="swatches" role="group" aria-labelledby="professional-color-label">
        {colors.map((code) => (
          <button
            key={code}
            type="button"
            class={code === color ? 'swatch chosen' : 'swatch'}
            style={{ background: code }}
            aria-label={`Color ${code}`}
            aria-pressed={code === color}
            onClick={() => onColor(code)}
          />
        ))}
      </div>
    </div>
  );
}
