// "Registro de actividad": who did what, newest first, as the core recorded it in the same
// commit as each change (sign-ins, cards opened, patients, appointments, people, the practice's
// settings and catalogs, closed days, exports, copies and restores). Filters by days, person,
// patient and kind; "Verificar el registro" checks the whole chain and says where it was
// altered, if it was. The screen only reads: nothing here can change an entry.

import { useEffect, useRef, useState } from 'preact/hooks';

import type { AdminScreenProps } from '../ui/adminScreen';
import { errorText } from '../ui/errorText';
import { hostCall, liveCollection, type ArgsOf } from '../store';
import type { ActivityCheck, ActivityEntry } from './contract.gen';
import { ACTIVITY_KINDS, actionLabel, checkText, entryDetails, entrySubject, entryTime } from './activityLog';
import { memberName, sortMembers, type MemberRow } from './users';

type Filter = ArgsOf<'activityLog'>;

interface FilterForm {
  from: string;
  to: string;
  memberId: string;
  patientDni: string;
  action: string;
}

const EMPTY: FilterForm = { from: '', to: '', memberId: '', patientDni: '', action: '' };

function filterOf(form: FilterForm): Filter {
  const filter: Filter = {};
  for (const key of Object.keys(form) as (keyof FilterForm)[]) {
    const value = form[key].trim();
    if (value) filter[key] = value;
  }
  return filter;
}

export function ActivityLogScreen({ orgId }: AdminScreenProps) {
  const members = liveCollection<MemberRow>(`orgs/${orgId}/members`);
  const [form, setForm] = useState<FilterForm>(EMPTY);
  const [page, setPage] = useState<{ entries: ActivityEntry[]; more: boolean } | null>(null);
  const [failure, setFailure] = useState<string | null>(null);
  const [searching, setSearching] = useState(false);
  const [check, setCheck] = useState<ActivityCheck | null>(null);
  const [checking, setChecking] = useState(false);
  const asked = useRef(0);

  const search = (wanted: FilterForm) => {
    const ask = ++asked.current;
    setSearching(true);
    hostCall('activityLog', filterOf(wanted)).then(
      (answer) => {
        if (asked.current !== ask) return;
        setPage(answer);
        setFailure(null);
        setSearching(false);
      },
      (error: unknown) => {
        if (asked.current !== ask) return;
        setFailure(errorText(error));
        setSearching(false);
      },
    );
  };
  useEffect(() => search(EMPTY), []);

  const verify = async () => {
    if (checking) return;
    setChecking(true);
    setCheck(null);
    try {
      setCheck(await hostCall('verifyActivityLog'));
      setFailure(null);
    } catch (error) {
      setFailure(errorText(error));
    } finally {
      setChecking(false);
    }
  };

  const names = new Map(members.data.map((member) => [member.id, memberName(member)]));
  const set = (key: keyof FilterForm) => (event: Event) =>
    setForm({ ...form, [key]: (event.currentTarget as HTMLInputElement | HTMLSelectElement).value });

  return (
    <div class="stack admin-screen activity-screen">
      <div class="section-head">
        <h2>Registro de actividad</h2>
        <div class="actions">
          <button type="button" disabled={checking} onClick={() => void verify()}>
            {checking ? 'Verificando…' : 'Verificar el registro'}
          </button>
        </div>
      </div>
      <p class="muted small">
        Cada ingreso, ficha abierta, cambio de pacientes, turnos, personas y configuración, exportación, copia y
        restauración queda anotado con quién, cuándo y sobre qué. Nadie puede cambiar ni borrar una anotación desde el
        programa; «Verificar el registro» avisa si alguien las tocó por fuera.
      </p>
      {check && (
        <p class={check.ok ? 'notice activity-check' : 'error activity-check'} role="status">
          {checkText(check)}
        </p>
      )}

      <form
        class="card form-row activity-filters"
        onSubmit={(event) => {
          event.preventDefault();
          search(form);
        }}
      >
        <label class="field">
          <span class="field-label">Desde</span>
          <input type="date" value={form.from} onInput={set('from')} />
        </label>
        <label class="field">
          <span class="field-label">Hasta</span>
          <input type="date" value={form.to} onInput={set('to')} />
        </label>
        <label class="field">
          <span class="field-label">Persona</span>
          <select value={form.memberId} onChange={set('memberId')}>
            <option value="">Todas</option>
            {sortMembers(members.data).map((member) => (
              <option key={member.id} value={member.id}>
                {memberName(member)}
              </option>
            ))}
          </select>
        </label>
        <label class="field">
          <span class="field-label">DNI del paciente</span>
          <input type="text" inputMode="numeric" value={form.patientDni} onInput={set('patientDni')} />
        </label>
        <label class="field">
          <span class="field-label">Tipo</span>
          <select value={form.action} onChange={set('action')}>
            {ACTIVITY_KINDS.map((kind) => (
              <option key={kind.value} value={kind.value}>
                {kind.label}
              </option>
            ))}
          </select>
        </label>
        <div class="activity-filter-buttons">
          <button type="submit" class="primary" disabled={searching}>
            {searching ? 'Buscando…' : 'Buscar'}
          </button>
          <button
            type="button"
            class="link"
            onClick={() => {
              setForm(EMPTY);
              search(EMPTY);
            }}
          >
            Ver todo
          </button>
        </div>
      </form>

      {failure && <p class="error">{failure}</p>}
      {page && page.entries.length === 0 && <p class="muted">No hay anotaciones con esos filtros.</p>}
      {page && page.entries.length > 0 && (
        <div class="table-wrap">
          <table class="table activity-table">
            <thead>
              <tr>
                <th>Fecha y hora</th>
                <th>Persona</th>
                <th>Qué hizo</th>
                <th>Sobre</th>
                <th>Detalle</th>
              </tr>
            </thead>
            <tbody>
              {page.entries.map((entry) => (
                <tr key={entry.n}>
                  <td class="nowrap">{entryTime(entry)}</td>
                  <td>{entry.memberName || (entry.memberId ? entry.memberId : <span class="muted">El programa</span>)}</td>
                  <td>{actionLabel(entry.action)}</td>
                  <td>{entrySubject(entry, names) || <span class="muted">—</span>}</td>
                  <td class="small">{entryDetails(entry)}</td>
                </tr>
              ))}
            </tbody>
          </table>
        </div>
      )}
      {page?.more && (
        <p class="muted small">
          Se muestran las {page.entries.length} anotaciones más recientes. Acotá las fechas, la persona o el tipo para ver
          las anteriores.
        </p>
      )}
    </div>
  );
}
