// "Tipos de turno": the practice's appointment types in one table, in the order of their ids, and
// above it the form of a new type or of the one whose "Editar" was pressed. The form edits a copy
// of the whole stored record, so fields it does not show go back unchanged.

import { useEffect, useRef } from 'preact/hooks';

import type { AdminScreenProps } from '../ui/adminScreen';
import { ErrorList } from '../ui/ErrorList';
import { FormFooter } from '../ui/FormFooter';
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
import { useCatalogForm } from './saveGuard';

export function AppointmentTypesScreen({ orgId }: AdminScreenProps) {
  const types = liveCollection<TypeRow>(appointmentTypesPath(orgId));
  const professionals = liveCollection<ProfessionalRow>(professionalsPath(orgId));
  const editor = useCatalogForm<TypeFormState>();
  const { form } = editor;
  const save = (event: Event) => {
    event.preventDefault();
    editor.save(({ id, record: type }) => hostCall('saveAppointmentType', id ? { id, type } : { type }));
  };

  const loaded = !types.loading;
  return (
    <div class="stack admin-screen">
      <div class="section-head">
        <h2>Tipos de turno</h2>
        <button type="button" class="primary" onClick={() => editor.open(newTypeForm())}>
          + Nuevo tipo
        </button>
      </div>

      {form && (
        <TypeForm
          key={editor.opening}
          form={form}
          professionals={professionals.data}
          errors={editor.errors}
          onChange={(changes) => editor.edit({ ...form, record: { ...form.record, ...changes } })}
          onCancel={editor.close}
          onSubmit={save}
        />
      )}

      {types.error && <p class="error">{types.error}</p>}
      <div class="table-wrap">
        <table class="table">
          <thead>
            <tr>
              <th>Tipo</th>
              <th>Duración</th>
              <th>Profesional</th>
              <th>Online</th>
              <th>Estado</th>
              <th aria-label="Acciones" />
            </tr>
          </thead>
          <tbody>
            {types.data.map((type) => {
              const cells = typeCells(type, professionals.data);
              return (
                <tr key={type.id} class={type.active === true ? undefined : 'inactive'}>
                  <td>{cells.name}</td>
                  <td>{cells.duration}</td>
                  <td>{cells.professional}</td>
                  <td>{cells.online}</td>
                  <td>{cells.state}</td>
                  <td class="row-actions">
                    <button type="button" onClick={() => editor.open(typeForm(type))}>
                      Editar
                    </button>
                  </td>
                </tr>
              );
            })}
            {loaded && !types.error && types.data.length === 0 && (
              <tr>
                <td colSpan={6} class="muted empty-row">
                  Todavía no hay tipos de turno. Creá el primero con «+ Nuevo tipo».
                </td>
              </tr>
            )}
          </tbody>
        </table>
      </div>
    </div>
  );
}

interface TypeFormProps {
  form: TypeFormState;
  professionals: readonly ProfessionalRow[];
  errors: string[];
  onChange: (changes: DocumentData) => void;
  onCancel: () => void;
  onSubmit: (event: Event) => void;
}

function TypeForm({ form, professionals, errors, onChange, onCancel, onSubmit }: TypeFormProps) {
  const nameRef = useRef<HTMLInputElement>(null);
  useEffect(() => nameRef.current?.focus(), []);
  const { record } = form;
  const value = (event: Event) => (event.currentTarget as HTMLInputElement | HTMLSelectElement).value;
  const ticked = (event: Event) => (event.currentTarget as HTMLInputElement).checked;
  const duration = typeof record.durationMin === 'number' ? record.durationMin : null;

  return (
    <form class="card stack" onSubmit={onSubmit}>
      <div class="form-row">
        <label class="field">
          <span class="field-label">Nombre</span>
          <input ref={nameRef} type="text" value={textOf(record.name)} onInput={(e) => onChange({ name: value(e) })} />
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
      <ErrorList errors={errors} />
      <FormFooter onCancel={onCancel} />
    </form>
  );
}
