// The list of professionals: who works here, when, with which insurers, and whether each has a
// sign-in of their own, with the way into the editor and to "+ Crear usuario".

import { Fragment } from 'preact';

import type { LiveCollection } from '../store';
import {
  insurersLine,
  licencesLine,
  linkedUser,
  listName,
  type MemberRow,
  type ProfessionalRow,
  sortProfessionals,
  specialtiesLine,
  userLabel,
} from './professionals';
import { summarizeSchedule } from './schedule';

const COLUMNS = ['Profesional', 'Especialidad', 'Atiende', 'Obras sociales', 'Usuario y avisos', 'Estado'];

interface ProfessionalListProps {
  professionals: LiveCollection<ProfessionalRow>;
  members: readonly MemberRow[];
  onNew: () => void;
  onEdit: (professional: ProfessionalRow) => void;
  onCreateUser: (professional: ProfessionalRow) => void;
}

export function ProfessionalList({ professionals, members, onNew, onEdit, onCreateUser }: ProfessionalListProps) {
  const rows = sortProfessionals(professionals.data);
  return (
    <div class="stack professionals">
      <div class="section-head">
        <h2>Profesionales</h2>
        <button type="button" class="primary" onClick={onNew}>
          + Nuevo profesional
        </button>
      </div>
      {professionals.error && <p class="error">{professionals.error}</p>}
      <div class="table-wrap">
        <table class="table professionals-table">
          <thead>
            <tr>
              {COLUMNS.map((title) => (
                <th key={title}>{title}</th>
              ))}
              <th aria-label="Acciones" />
            </tr>
          </thead>
          <tbody>
            {rows.map((professional) => (
              <ProfessionalLine
                key={professional.id}
                professional={professional}
                user={linkedUser(members, professional.id)}
                onEdit={() => onEdit(professional)}
                onCreateUser={() => onCreateUser(professional)}
              />
            ))}
            {rows.length === 0 && (
              <tr>
                <td colSpan={COLUMNS.length + 1} class="muted empty-row">
                  {professionals.loading ? 'Cargando…' : 'Todavía no hay profesionales.'}
                </td>
              </tr>
            )}
          </tbody>
        </table>
      </div>
      <p class="muted small">
        Cada profesional puede tener <strong>su propio usuario</strong>: entra eligiendo su nombre y su PIN, y ve
        solo su agenda. Lo crea administración con <strong>+ Crear usuario</strong>.
      </p>
    </div>
  );
}

interface ProfessionalLineProps {
  professional: ProfessionalRow;
  user: MemberRow | null;
  onEdit: () => void;
  onCreateUser: () => void;
}

function ProfessionalLine({ professional, user, onEdit, onCreateUser }: ProfessionalLineProps) {
  const active = professional.active === true;
  const licences = licencesLine(professional);
  return (
    <tr class={active ? undefined : 'inactive'}>
      <td>
        <div class="professional-name">
          <span class="color-dot" style={{ background: professional.color ?? 'transparent' }} aria-hidden="true" />
          <span>
            <span class="name-line">{listName(professional)}</span>
            {licences && <span class="muted small licence-line">{licences}</span>}
          </span>
        </div>
      </td>
      <td>{specialtiesLine(professional)}</td>
      <td class="small">
        <ScheduleSummary text={summarizeSchedule(professional.schedule)} />
      </td>
      <td>{insurersLine(professional)}</td>
      <td>
        {user ? (
          <span class="linked-user" title="Entra con su usuario y ve solo su agenda">
            👤 {userLabel(user)}
          </span>
        ) : active ? (
          <button type="button" onClick={onCreateUser}>
            + Crear usuario
          </button>
        ) : (
          <span class="muted">Sin usuario</span>
        )}
      </td>
      <td>{active ? 'Activo' : 'Inactivo'}</td>
      <td class="row-actions">
        <button type="button" onClick={onEdit}>
          Editar
        </button>
      </td>
    </tr>
  );
}

// A day's ranges stay on one line; lines break between days.
function ScheduleSummary({ text }: { text: string }) {
  return (
    <>
      {text.split(' · ').map((day, index) => (
        <Fragment key={index}>
          {index > 0 && ' · '}
          <span class="schedule-day">{day}</span>
        </Fragment>
      ))}
    </>
  );
}
