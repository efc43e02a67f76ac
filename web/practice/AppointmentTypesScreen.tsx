// "Tipos de turno": the practice's appointment types in one table, in the order of their ids, and
// above it the form of a new type or of the one whose "Editar" was pressed. The form edits a copy
// of the whole stored record, so fields it does not show go back unchanged.

import { useEffect, useRef, useState } from 'preact/hooks';

import type { AdminScreenProps } from '../shell/AdminContainer';
import { ErrorList } from '../shell/ErrorList';
import { errorText } from '../shell/errorText';
import { professionalName } from '../shell/professionalName';
import { hostCall, liveCollection, type DocumentData } from '../store';
import {
  appointmentTypesPath,
  durationChoices,
  messagesOf,
  newTypeForm,
  professionalsPath,
  textOf,
  typeCells,
  typeForm,
  type ProfessionalRow,
  type TypeFormState,
  type TypeRow,
} from './catalog';
import { useSaveGuard } from './saveGuard';

export function AppointmentTypesScreen({ orgId }: AdminScreenProps) {
  const types = liveCollection<TypeRow>(appointmentTypesPath(orgId));
  const professionals = liveCollection<ProfessionalRow>(professionalsPath(orgId));
  const [form, setForm] = useState<TypeFormState | null>(null);
  const [errors, setErrors] = useState<string[]>([]);
  const guard = useSaveGuard();

  const open = (next: TypeFormState) => {
    guard.newForm();
    setForm(next);
    setErrors([]);
  };
  const close = () => {
    guard.newForm();
    setForm(null);
    setErrors([]);
  };

  const save = (event: Event) => {
    event.preventDefault();
    if (!form) return;
    const { id, record: type } = form;
    guard.run(
      () => hostCall('saveAppointmentType', id ? { id, type } : { type }),
      (reply) => {
        const messages = messagesOf(reply);
        if (messages) setErrors(messages);
        else close();
      },
      (failure) => setErrors([errorText(failure)]),
    );
  };

  const loaded = !types.loading;
  return (
    <div class="stack admin-screen">
      <div class="section-head">
        <h2>Tipos de turno</h2>
        <button type="button" class="primary" onClick={() => open(newTypeForm())}>
          + Nuevo tipo
        </button>
      </div>

      {form && (
        <TypeForm
          key={guard.opening}
          form={form}
          professionals={professionals.data}
          errors={errors}
          onChange={(changes) => setForm({ ...form, record: { ...form.record, ...changes } })}
          onCancel={close}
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
                    <button type="button" onClick={() => open(typeForm(type))}>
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
      <div class="modal-foot">
        <button type="button" onClick={onCancel}>
          Cancelar
        </button>
        <button type="submit" class="primary">
          Guardar
        </button>
      </div>
    </form>
  );
}
