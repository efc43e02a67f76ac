// The skeleton both catalog screens share ("Obras sociales", "Tipos de turno"): a heading with
// the button that opens a new record's form, that form above the table, and the table with an
// "Editar" per row. Each screen brings its columns, its form's fields and its save command; the
// editing behaviour (catalogForm) is the same for both.

import type { ComponentChildren } from 'preact';
import { useEffect, useRef } from 'preact/hooks';

import type { LiveCollection } from '../store';
import { ErrorList } from '../ui/ErrorList';
import { FormFooter } from '../ui/FormFooter';
import { useCatalogForm } from './catalogForm';

export interface CatalogScreenProps<R extends { id: string; active?: unknown }, F> {
  title: string;
  newLabel: string;
  /** Said under the heading. */
  note?: ComponentChildren;
  rows: LiveCollection<R>;
  /** The table's rows in the order shown. */
  order: (rows: readonly R[]) => R[];
  headers: readonly string[];
  cells: (row: R) => readonly ComponentChildren[];
  empty: string;
  blank: () => F;
  formOf: (row: R) => F;
  /** The form's fields; `change` replaces the form's values. */
  fields: (form: F, change: (next: F) => void) => ComponentChildren;
  save: (form: F) => Promise<object>;
}

export function CatalogScreen<R extends { id: string; active?: unknown }, F>(props: CatalogScreenProps<R, F>) {
  const { title, newLabel, note, rows, headers, empty } = props;
  const editor = useCatalogForm<F>();
  const { form, saving } = editor;
  const submit = (event: Event) => {
    event.preventDefault();
    editor.save(props.save);
  };

  return (
    <div class="stack admin-screen">
      <div class="section-head">
        <h2>{title}</h2>
        <button type="button" class="primary" disabled={saving} onClick={() => editor.open(props.blank())}>
          {newLabel}
        </button>
      </div>
      {note && <p class="muted">{note}</p>}

      {form !== null && (
        <CatalogFormCard key={editor.opening} saving={saving} errors={editor.errors} onCancel={editor.close} onSubmit={submit}>
          {props.fields(form, editor.edit)}
        </CatalogFormCard>
      )}

      {rows.error && <p class="error">{rows.error}</p>}
      <div class="table-wrap">
        <table class="table">
          <thead>
            <tr>
              {headers.map((header) => (
                <th key={header}>{header}</th>
              ))}
              <th aria-label="Acciones" />
            </tr>
          </thead>
          <tbody>
            {props.order(rows.data).map((row) => (
              <tr key={row.id} class={row.active === true ? undefined : 'inactive'}>
                {props.cells(row).map((cell, column) => (
                  <td key={column}>{cell}</td>
                ))}
                <td class="row-actions">
                  <button type="button" disabled={saving} onClick={() => editor.open(props.formOf(row))}>
                    Editar
                  </button>
                </td>
              </tr>
            ))}
            {!rows.loading && !rows.error && rows.data.length === 0 && (
              <tr>
                <td colSpan={headers.length + 1} class="muted empty-row">
                  {empty}
                </td>
              </tr>
            )}
          </tbody>
        </table>
      </div>
    </div>
  );
}

interface CatalogFormCardProps {
  saving: boolean;
  errors: string[];
  onCancel: () => void;
  onSubmit: (event: Event) => void;
  children: ComponentChildren;
}

// The fieldset makes every field and button of the form read-only at once while it saves.
function CatalogFormCard({ saving, errors, onCancel, onSubmit, children }: CatalogFormCardProps) {
  const formRef = useRef<HTMLFormElement>(null);
  useEffect(() => formRef.current?.querySelector('input')?.focus(), []);
  return (
    <form ref={formRef} class="card" onSubmit={onSubmit} aria-busy={saving}>
      <fieldset class="stack form-lock" disabled={saving}>
        {children}
        <ErrorList errors={errors} />
        <FormFooter onCancel={onCancel} busy={saving} />
      </fieldset>
    </form>
  );
}
