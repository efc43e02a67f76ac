// "Obras sociales": the practice's insurers in one table, and above it the form of a new insurer
// or of the one whose "Editar" was pressed. The core builds the record from the form, checks it
// and writes it, or answers the messages to fix.

import { useEffect, useRef } from 'preact/hooks';

import type { AdminScreenProps } from '../ui/adminScreen';
import { ErrorList } from '../ui/ErrorList';
import { FormFooter } from '../ui/FormFooter';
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
import { useCatalogForm } from './saveGuard';

export function InsurersScreen({ orgId }: AdminScreenProps) {
  const insurers = liveCollection<InsurerRow>(insurersPath(orgId));
  const editor = useCatalogForm<InsurerFormState>();
  const { form } = editor;
  const save = (event: Event) => {
    event.preventDefault();
    editor.save(({ id, ...insurer }) => hostCall('saveInsurer', id ? { id, insurer } : { insurer }));
  };

  return (
    <div class="stack admin-screen">
      <div class="section-head">
        <h2>Obras sociales y prepagas</h2>
        <button type="button" class="primary" onClick={() => editor.open(NEW_INSURER)}>
          + Nueva
        </button>
      </div>
      <p class="muted">El copago y qué médico atiende cada una se configura en la ficha del profesional.</p>

      {form && (
        <InsurerForm
          key={editor.opening}
          form={form}
          errors={editor.errors}
          onChange={(changes) => editor.edit({ ...form, ...changes })}
          onCancel={editor.close}
          onSubmit={save}
        />
      )}

      {insurers.error && <p class="error">{insurers.error}</p>}
      <div class="table-wrap">
        <table class="table">
          <thead>
            <tr>
              <th>Nombre</th>
              <th>Planes</th>
              <th>Autorización</th>
              <th>Estado</th>
              <th aria-label="Acciones" />
            </tr>
          </thead>
          <tbody>
            {sortInsurers(insurers.data).map((insurer) => {
              const cells = insurerCells(insurer);
              return (
                <tr key={insurer.id} class={insurer.active === true ? undefined : 'inactive'}>
                  <td>{cells.name}</td>
                  <td>{cells.plans}</td>
                  <td>{cells.authorization}</td>
                  <td>{cells.state}</td>
                  <td class="row-actions">
                    <button type="button" onClick={() => editor.open(insurerForm(insurer))}>
                      Editar
                    </button>
                  </td>
                </tr>
              );
            })}
            {!insurers.loading && !insurers.error && insurers.data.length === 0 && (
              <tr>
                <td colSpan={5} class="muted empty-row">
                  Todavía no hay obras sociales. Creá la primera con «+ Nueva».
                </td>
              </tr>
            )}
          </tbody>
        </table>
      </div>
    </div>
  );
}

interface InsurerFormProps {
  form: InsurerFormState;
  errors: string[];
  onChange: (changes: Partial<InsurerFormState>) => void;
  onCancel: () => void;
  onSubmit: (event: Event) => void;
}

function InsurerForm({ form, errors, onChange, onCancel, onSubmit }: InsurerFormProps) {
  const nameRef = useRef<HTMLInputElement>(null);
  useEffect(() => nameRef.current?.focus(), []);
  const typed = (event: Event) => (event.currentTarget as HTMLInputElement).value;
  const ticked = (event: Event) => (event.currentTarget as HTMLInputElement).checked;

  return (
    <form class="card stack" onSubmit={onSubmit}>
      <div class="form-row">
        <label class="field">
          <span class="field-label">Nombre</span>
          <input ref={nameRef} type="text" value={form.name} onInput={(e) => onChange({ name: typed(e) })} />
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
      <ErrorList errors={errors} />
      <FormFooter onCancel={onCancel} />
    </form>
  );
}
