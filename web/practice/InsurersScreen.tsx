// "Obras sociales": the practice's insurers in one table, and above it the form of a new insurer
// or of the one whose "Editar" was pressed. The core builds the record from the form, checks it
// and writes it, or answers the messages to fix.

import type { AdminScreenProps } from '../ui/adminScreen';
import { hostCall, liveCollection } from '../store';
import {
  insurerCells,
  insurerForm,
  insurersPath,
  NEW_INSURER,
  sortInsurers,
  type InsurerFormState,
  type InsurerRow,
} from './catalog';
import { CatalogScreen } from './CatalogScreen';

const HEADERS = ['Nombre', 'Planes', 'Autorización', 'Pide', 'Estado'];

export function InsurersScreen({ orgId }: AdminScreenProps) {
  const insurers = liveCollection<InsurerRow>(insurersPath(orgId));
  return (
    <CatalogScreen<InsurerRow, InsurerFormState>
      title="Obras sociales y prepagas"
      newLabel="+ Nueva"
      note="El copago y qué médico atiende cada una se configura en la ficha del profesional."
      rows={insurers}
      order={sortInsurers}
      headers={HEADERS}
      cells={(insurer) => {
        const cells = insurerCells(insurer);
        return [cells.name, cells.plans, cells.authorization, cells.needs, cells.state];
      }}
      empty="Todavía no hay obras sociales. Creá la primera con «+ Nueva»."
      blank={() => NEW_INSURER}
      formOf={insurerForm}
      fields={(form, change) => <InsurerFields form={form} onChange={(changes) => change({ ...form, ...changes })} />}
      save={({ id, ...insurer }) => hostCall('saveInsurer', id ? { id, insurer } : { insurer })}
    />
  );
}

interface InsurerFieldsProps {
  form: InsurerFormState;
  onChange: (changes: Partial<InsurerFormState>) => void;
}

function InsurerFields({ form, onChange }: InsurerFieldsProps) {
  const typed = (event: Event) => (event.currentTarget as HTMLInputElement).value;
  const ticked = (event: Event) => (event.currentTarget as HTMLInputElement).checked;
  return (
    <>
      <div class="form-row">
        <label class="field">
          <span class="field-label">Nombre</span>
          <input type="text" value={form.name} onInput={(e) => onChange({ name: typed(e) })} />
        </label>
        <label class="field">
          <span class="field-label">Planes (separados por coma)</span>
          <input
            type="text"
            placeholder="210, 310, 410"
            value={form.plans}
            onInput={(e) => onChange({ plans: typed(e) })}
          />
        </label>
      </div>
      <div class="check-row">
        <label class="check">
          <input
            type="checkbox"
            checked={form.requiresAuthorization}
            onChange={(e) => onChange({ requiresAuthorization: ticked(e) })}
          />
          Requiere autorización previa
        </label>
        <label class="check">
          <input type="checkbox" checked={form.active} onChange={(e) => onChange({ active: ticked(e) })} />
          Activa
        </label>
      </div>
      <fieldset class="check-row insurer-needs">
        <legend class="field-label">Para pagar cada prestación pide</legend>
        <label class="check">
          <input type="checkbox" checked={form.requiresOrder} onChange={(e) => onChange({ requiresOrder: ticked(e) })} />
          Orden o bono
        </label>
        <label class="check">
          <input type="checkbox" checked={form.requiresToken} onChange={(e) => onChange({ requiresToken: ticked(e) })} />
          Token validado en el mostrador
        </label>
        <label class="check">
          <input
            type="checkbox"
            checked={form.requiresSignature}
            onChange={(e) => onChange({ requiresSignature: ticked(e) })}
          />
          Firma del paciente en la planilla
        </label>
      </fieldset>
    </>
  );
}
