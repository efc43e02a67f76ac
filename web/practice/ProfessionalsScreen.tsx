// The "Profesionales" sub-tab of "Administración": the list of the practice's professionals or,
// in its place, the editor of one of them. The three live queries (professionals, insurers,
// members) last as long as the sub-tab is shown, so both the list and the editor see changes at
// once, a new user included.

import { useState } from 'preact/hooks';

import { liveCollection } from '../store';
import { CreateUserDialog } from './CreateUserDialog';
import { ProfessionalEditor } from './ProfessionalEditor';
import { ProfessionalList } from './ProfessionalList';
import type { InsurerRow, MemberRow, ProfessionalRow } from './professionals';

import './professionals.css';

// What the sub-tab shows instead of the list: the editor of a stored professional or of a new one.
type Editing = { stored: ProfessionalRow | null };

export function ProfessionalsScreen({ orgId }: { orgId: string }) {
  const professionals = liveCollection<ProfessionalRow>(`orgs/${orgId}/professionals`);
  const insurers = liveCollection<InsurerRow>(`orgs/${orgId}/insurers`);
  const members = liveCollection<MemberRow>(`orgs/${orgId}/members`);
  const [editing, setEditing] = useState<Editing | null>(null);
  const [userFor, setUserFor] = useState<ProfessionalRow | null>(null);

  if (editing) {
    return (
      <ProfessionalEditor
        key={editing.stored?.id ?? 'nuevo'}
        stored={editing.stored}
        insurers={insurers.data}
        onDone={() => setEditing(null)}
      />
    );
  }
  return (
    <>
      <ProfessionalList
        professionals={professionals}
        members={members.data}
        onNew={() => setEditing({ stored: null })}
        onEdit={(professional) => setEditing({ stored: professional })}
        onCreateUser={setUserFor}
      />
      {userFor && <CreateUserDialog professional={userFor} onClose={() => setUserFor(null)} />}
    </>
  );
}
