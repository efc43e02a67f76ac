// "Tipos de turno": the practice's appointment types in one table, in the order of their ids, and
// above it the form of a new type or of the one whose "Editar" was pressed. The form edits a copy
// of the whole stored record, so fields it does not show go back unchanged.

import type { AdminScreenProps } from '../ui/adminScreen';
import { professionalName } from '../ui/professionalName';
import { hostCall, liveCollection, textOf, type DocumentData } from '../store';
import {
  appointmentTypesPath,
  durationChoices,
  newTypeForm,
  professionalsPath,
  typeCells,
  typeForm,
  type ProfessionalRow,
  type TypeFormState,
  type TypeRow,
} from './catalog';
import { CatalogScreen } from './CatalogScreen';

const HEADERS = ['Tipo', 'Duración', 'Profesional', 'Online', 'Estado'];

export function AppointmentTypesScreen({ orgId }: AdminScreenProps) {
  const types = liveCollection<TypeRow>(appointmentTypesPath(orgId));
  const professionals = liveCollection<ProfessionalRow>(professionalsPath(orgId));
  return (
    <CatalogScreen<TypeRow, TypeFormState>
      title="Tipos de turno"
      newLabel="+ Nuevo tipo"
      rows={types}
      order={(rows) => [...rows]}
      headers={HEADERS}
      cells={(type) => {
        const cells = typeCells(type, professionals.data);
        return [cells.name, cells.duration, cells.professional, cells.online, cells.state];
      }}
      empty="Todavía no hay tipos de turno. Creá el primero con «+ Nuevo tipo»."
      blank={newTypeForm}
      formOf={typeForm}
      fields={(form, change) => (
        <TypeFields
          form={form}
          professionals={professionals.data}
          onChange={(changes) => change({ ...form, record: { ...form.record, ...changes } })}
        />
      )}
      save={({ id, record: type }) => hostCall('saveAppointmentType', id ? { id, type } : { type })}
    />
  );
}

interface TypeFieldsProps {
  form: TypeFormState;
  professionals: readonly ProfessionalRow[];
  onChange: (changes: DocumentData) => void;
}

function TypeFields({ form, professionals, onChange }: TypeFieldsProps) {
  const { record } = form;
  const value = (event: Event) => (event.currentTarget as HTMLInputElement | HTMLSelectElement).value;
  const ticked = (event: Event) => (event.currentTarget as HTMLInputElement).checked;
  const duration = typeof record.durationMin === 'number' ? record.durationMin : null;

  return (
    <>
      <div class="form-row">
        <label class="field">
          <span class="field-label">Nombre</span>
          <input type="text" value={textOf(record.name)} onInput={(e) => onChange({ name: value(e) })} />
        </label>
        <label class="field">
          <span class="field-label">Duración</span>
          <select
            value={duration === null ? '' : String(duration)}
            onChange={(e) => onChange({ durationMin: Number(value(e)) })}
          >
            {duration === null && <option value="">—</option>}
            {durationChoices(record.durationMin).map((minutes) => (
              <option key={minutes} value={String(minutes)}>
                {minutes} min
              </option>
            ))}
          </select>
        </label>
        <label class="field">
          <span class="field-label">Profesional</span>
          {/* "Todos" sends an empty professionalId, which the core leaves out of the record */}
          <select value={textOf(record.professionalId)} onChange={(e) => onChange({ professionalId: value(e) })}>
            <option value="">Todos</option>
            {professionals.map((professional) => (
              <option key={professional.id} value={professional.id}>
                {professionalName(professional)}
              </option>
            ))}
          </select>
        </label>
      </div>
      <div class="check-row">
        <label class="check">
          <input
            type="checkbox"
            checked={record.onlineBookable === true}
            onChange={(e) => onChange({ onlineBookable: ticked(e) })}
          />
          Se puede reservar online
        </label>
        <label class="check">
          <input type="checkbox" checked={record.active === true} onChange={(e) => onChange({ active: ticked(e) })} />
          Activo
        </label>
      </div>
    </>
  );
}
