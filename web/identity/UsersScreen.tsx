// "Usuarios": everyone who can use this computer. An administrator adds a person with a role and
// a PIN, links a professional user to a professional's record, changes roles, sets a new PIN for
// someone who forgot theirs, and deactivates or reactivates people. Every change goes through
// inviteMember and updateMember, which decide; the screen shows their messages. A person locked
// out by wrong PINs shows so in their row, and an administrator can lift the lock.

import { useCallback, useEffect, useRef, useState } from 'preact/hooks';

import type { AdminScreenProps } from '../ui/adminScreen';
import { useConfirmDialog } from '../ui/ConfirmDialog';
import { ErrorList } from '../ui/ErrorList';
import { FormFooter } from '../ui/FormFooter';
import { errorText } from '../ui/errorText';
import { useGuardedClose } from '../ui/guardedClose';
import { Modal } from '../ui/Modal';
import { isCompletePin } from '../ui/pin';
import { PinField } from '../ui/PinField';
import { professionalName } from '../ui/professionalName';
import { hostCall, liveCollection, type ArgsOf } from '../store';
import type { MemberLock } from './contract.gen';
import type { Role } from '../ui/roles';
import {
  freeProfessionals,
  lockState,
  memberName,
  NO_FREE_PROFESSIONAL,
  ROLE_CHOICES,
  rowProfessionals,
  sortMembers,
  type MemberRow,
  type ProfessionalRow,
} from './users';

type MemberChange = Omit<ArgsOf<'updateMember'>, 'uid'>;

interface AddForm {
  fullName: string;
  pin: string;
  role: Role;
  professionalId: string;
}

const EMPTY_FORM: AddForm = { fullName: '', pin: '', role: 'SECRETARIA', professionalId: '' };

export function UsersScreen({ orgId, uid }: AdminScreenProps) {
  const members = liveCollection<MemberRow>(`orgs/${orgId}/members`);
  const professionals = liveCollection<ProfessionalRow>(`orgs/${orgId}/professionals`);
  const [form, setForm] = useState<AddForm>(EMPTY_FORM);
  // One busy mark per action: the add form's, and one per row whose write runs. The refs answer
  // a second press in the same frame; the states redraw.
  const [adding, setAdding] = useState(false);
  const addingNow = useRef(false);
  const [savingRows, setSavingRows] = useState<ReadonlySet<string>>(new Set());
  const rowsNow = useRef(new Set<string>());
  const [errors, setErrors] = useState<string[]>([]);
  const [added, setAdded] = useState<string | null>(null);
  const [pinFor, setPinFor] = useState<MemberRow | null>(null);
  const confirm = useConfirmDialog();

  const free = freeProfessionals(professionals.data, members.data);
  const locks = useMemberLocks(members.data);

  const add = async (event: Event) => {
    event.preventDefault();
    if (addingNow.current) return;
    addingNow.current = true;
    setErrors([]);
    setAdded(null);
    setAdding(true);
    try {
      const { fullName, pin, role, professionalId } = form;
      await hostCall('inviteMember', role === 'MEDICO' ? { fullName, pin, role, professionalId } : { fullName, pin, role });
      setAdded(fullName);
      setForm(EMPTY_FORM);
    } catch (failure) {
      setErrors([errorText(failure)]);
    } finally {
      addingNow.current = false;
      setAdding(false);
    }
  };

  const markRow = (id: string, saving: boolean) => {
    if (saving) rowsNow.current.add(id);
    else rowsNow.current.delete(id);
    setSavingRows(new Set(rowsNow.current));
  };

  const change = async (member: MemberRow, changes: MemberChange) => {
    if (rowsNow.current.has(member.id)) return;
    setErrors([]);
    markRow(member.id, true);
    try {
      await hostCall('updateMember', { uid: member.id, ...changes });
    } catch (failure) {
      setErrors([errorText(failure)]);
    } finally {
      markRow(member.id, false);
    }
  };

  const pickRole = (member: MemberRow, role: Role) => {
    if (role !== 'MEDICO') {
      void change(member, { role });
      return;
    }
    const first = free[0];
    if (!first) {
      setErrors([NO_FREE_PROFESSIONAL]);
      return;
    }
    void change(member, { role, professionalId: first.id });
  };

  const deactivate = async (member: MemberRow) => {
    const yes = await confirm.ask({
      title: 'Desactivar usuario',
      text: `¿Desactivar a ${memberName(member)}? No va a poder ingresar.`,
      ok: 'Desactivar',
      danger: true,
    });
    if (yes) await change(member, { active: false });
  };

  const unlock = async (member: MemberRow) => {
    if (rowsNow.current.has(member.id)) return;
    setErrors([]);
    markRow(member.id, true);
    try {
      await hostCall('unlockMember', { uid: member.id });
    } catch (failure) {
      setErrors([errorText(failure)]);
    } finally {
      markRow(member.id, false);
      locks.refresh();
    }
  };

  // The dialog closes once the change is answered, whether or not it went through; a refusal
  // shows in the screen's errors.
  const savePin = async (member: MemberRow, pin: string) => {
    await change(member, { pin });
    setPinFor(null);
    locks.refresh();  // a new PIN ends a lock too
  };

  return (
    <div class="stack admin-screen">
      <div class="section-head">
        <h2>Usuarios</h2>
      </div>

      <form class="card stack" onSubmit={add}>
        <h3>Agregar persona</h3>
        <p class="muted small">
          Cada persona que usa esta computadora entra eligiendo su nombre y su PIN de 4 números. Un usuario por
          persona. Para cada profesional, el atajo es <b>Profesionales → + Crear usuario</b> en su fila: queda
          vinculado a su ficha y ve solo su agenda. Si trabajás solo, sin secretaría, alcanza con tu usuario de
          Administración.
        </p>
        {/* read-only while the person is being added, so nothing typed meanwhile is cleared with the form */}
        <fieldset class="form-row form-lock" disabled={adding}>
          <label class="field">
            <span class="field-label">Nombre y apellido</span>
            <input
              type="text"
              required
              value={form.fullName}
              onInput={(event) => setForm({ ...form, fullName: (event.currentTarget as HTMLInputElement).value })}
            />
          </label>
          <PinField label="PIN (4 números)" value={form.pin} onChange={(pin) => setForm({ ...form, pin })} />
          <label class="field">
            <span class="field-label">Rol</span>
            <RoleSelect value={form.role} onPick={(role) => setForm({ ...form, role, professionalId: '' })} />
          </label>
          {form.role === 'MEDICO' && (
            <label class="field">
              <span class="field-label">Profesional</span>
              <select
                required
                value={form.professionalId}
                onChange={(event) =>
                  setForm({ ...form, professionalId: (event.currentTarget as HTMLSelectElement).value })
                }
              >
                <option value="">Elegir…</option>
                {free.map((professional) => (
                  <option key={professional.id} value={professional.id}>
                    {professionalName(professional)}
                  </option>
                ))}
              </select>
            </label>
          )}
        </fieldset>
        <FormFooter submit="Agregar" busy={adding} />
        {added !== null && (
          <p class="notice">
            Listo: <b>{added}</b> ya puede entrar eligiendo su nombre y su PIN.
          </p>
        )}
      </form>

      <ErrorList errors={errors} />

      <div class="table-wrap">
        <table class="table users-table">
          <thead>
            <tr>
              <th>Usuario</th>
              <th>Rol</th>
              <th>Ficha de profesional</th>
              <th>Estado</th>
              <th aria-label="Acciones" />
            </tr>
          </thead>
          <tbody>
            {sortMembers(members.data).map((member) => (
              <MemberLine
                key={member.id}
                member={member}
                isMe={member.id === uid}
                choices={rowProfessionals(member, professionals.data, free)}
                busy={savingRows.has(member.id)}
                onRole={(role) => pickRole(member, role)}
                onProfessional={(professionalId) => void change(member, { professionalId })}
                lock={lockState(locks.byMember.get(member.id))}
                locked={(locks.byMember.get(member.id)?.secondsLeft ?? 0) > 0}
                onUnlock={() => void unlock(member)}
                onPin={() => setPinFor(member)}
                onDeactivate={() => void deactivate(member)}
                onReactivate={() => void change(member, { active: true })}
              />
            ))}
          </tbody>
        </table>
      </div>

      <p class="muted small">
        Si alguien se olvida el PIN, tocá PIN en su fila y ponele uno nuevo. Al dueño no se lo puede desactivar.
        Cada cinco PIN incorrectos seguidos la persona queda bloqueada un rato (cada vez más largo); tocá
        Desbloquear en su fila si sabés que es ella.
      </p>

      {pinFor && (
        <PinDialog
          member={pinFor}
          saving={savingRows.has(pinFor.id)}
          onCancel={() => setPinFor(null)}
          onSave={(pin) => void savePin(pinFor, pin)}
        />
      )}
      {confirm.dialog}
    </div>
  );
}

function RoleSelect({ value, disabled, onPick, label }: { value: string; disabled?: boolean; onPick: (role: Role) => void; label?: string }) {
  return (
    <select
      aria-label={label}
      value={value}
      disabled={disabled}
      onChange={(event) => onPick((event.currentTarget as HTMLSelectElement).value as Role)}
    >
      {ROLE_CHOICES.map((choice) => (
        <option key={choice.value} value={choice.value}>
          {choice.label}
        </option>
      ))}
    </select>
  );
}

// The people with wrong PINs counted, asked again every 15 seconds while the screen is open and
// whenever the members change, so a lock shows and ends without reopening it. While a lock runs
// its seconds count down here, from the answer's (the page's clock only measures the time since).
function useMemberLocks(members: readonly MemberRow[]) {
  const [answer, setAnswer] = useState<{ locks: ReadonlyMap<string, MemberLock>; at: number }>({
    locks: new Map(),
    at: 0,
  });
  const [, setTick] = useState(0);
  const shown = useRef('');
  const refresh = useCallback(() => {
    const take = (locks: MemberLock[]) => {
      // Redrawn only when something changed, so an open dialog is left alone.
      const text = JSON.stringify(locks);
      if (text === shown.current) return;
      shown.current = text;
      setAnswer({ locks: new Map(locks.map((lock) => [lock.uid, lock])), at: performance.now() });
    };
    hostCall('memberLocks').then(take, () => take([]));
  }, []);
  const running = [...answer.locks.values()].some((lock) => lock.secondsLeft > 0);
  useEffect(() => {
    if (!running) return undefined;
    const timer = window.setInterval(() => setTick((tick) => tick + 1), 1000);
    return () => window.clearInterval(timer);
  }, [running]);
  const elapsed = Math.floor((performance.now() - answer.at) / 1000);
  const byMember = new Map<string, MemberLock>();
  let ended = false;
  for (const [uid, lock] of answer.locks) {
    const secondsLeft = Math.max(0, lock.secondsLeft - elapsed);
    ended ||= lock.secondsLeft > 0 && secondsLeft === 0;
    byMember.set(uid, { ...lock, secondsLeft });
  }
  useEffect(() => {
    if (ended) refresh();
  }, [ended, refresh]);
  // Who the members are and whether they are active: a new delivery of the same people is not a
  // reason to ask.
  const people = members.map((member) => `${member.id}:${String(member.active)}`).join(',');
  useEffect(() => {
    refresh();
    const timer = window.setInterval(refresh, 15_000);
    return () => window.clearInterval(timer);
  }, [refresh, people]);
  return { byMember, refresh };
}

interface MemberLineProps {
  member: MemberRow;
  isMe: boolean;
  choices: ProfessionalRow[];
  busy: boolean;
  /** "Bloqueado por PIN incorrectos: quedan 2 minutos", or nothing. */
  lock: string | null;
  /** A lock runs: "Desbloquear" is offered. */
  locked: boolean;
  onUnlock: () => void;
  onRole: (role: Role) => void;
  onProfessional: (professionalId: string) => void;
  onPin: () => void;
  onDeactivate: () => void;
  onReactivate: () => void;
}

function MemberLine({
  member,
  isMe,
  choices,
  busy,
  lock,
  locked: lockRuns,
  onUnlock,
  onRole,
  onProfessional,
  onPin,
  onDeactivate,
  onReactivate,
}: MemberLineProps) {
  const active = member.active === true;
  const owner = member.dueno === true;
  const locked = busy || !active;
  return (
    <tr class={active ? undefined : 'inactive'}>
      <td>
        {memberName(member)}
        {isMe && <span class="tag">vos</span>}
        {owner && <span class="tag">dueño</span>}
      </td>
      <td>
        <RoleSelect
          label={`Rol de ${memberName(member)}`}
          value={typeof member.role === 'string' ? member.role : ''}
          disabled={locked}
          onPick={onRole}
        />
      </td>
      <td>
        {member.role === 'MEDICO' ? (
          <select
            aria-label={`Profesional de ${memberName(member)}`}
            value={typeof member.professionalId === 'string' ? member.professionalId : ''}
            disabled={locked}
            onChange={(event) => onProfessional((event.currentTarget as HTMLSelectElement).value)}
          >
            {choices.map((professional) => (
              <option key={professional.id} value={professional.id}>
                {professionalName(professional)}
              </option>
            ))}
          </select>
        ) : (
          <span class="muted">—</span>
        )}
      </td>
      <td>
        {active ? 'Activo' : 'Desactivado'}
        {lock && <div class={lockRuns ? 'lock-state locked' : 'lock-state'}>{lock}</div>}
      </td>
      <td class="row-actions">
        {lockRuns && (
          <button type="button" disabled={busy} onClick={onUnlock}>
            Desbloquear
          </button>
        )}
        {active && (
          <button type="button" disabled={busy} onClick={onPin}>
            PIN
          </button>
        )}
        {!owner &&
          (active ? (
            <button type="button" class="danger" disabled={busy} onClick={onDeactivate}>
              Desactivar
            </button>
          ) : (
            <button type="button" disabled={busy} onClick={onReactivate}>
              Reactivar
            </button>
          ))}
      </td>
    </tr>
  );
}

interface PinDialogProps {
  member: MemberRow;
  /** The new PIN's write runs: "Guardar" waits for it. */
  saving: boolean;
  onCancel: () => void;
  onSave: (pin: string) => void;
}

// The new PIN lives and dies with the dialog, so it never lingers after it closes.
function PinDialog({ member, saving, onCancel, onSave }: PinDialogProps) {
  const [pin, setPin] = useState('');
  const title = `PIN nuevo para ${memberName(member)}`;
  const guard = useGuardedClose(pin !== '', onCancel, title);
  const submit = (event: Event) => {
    event.preventDefault();
    if (isCompletePin(pin) && !saving) onSave(pin);
  };
  return (
    <>
    <Modal title={title} onClose={guard.close}>
      <form class="stack" onSubmit={submit}>
        <PinField label="PIN (4 números)" value={pin} onChange={setPin} autoFocus />
        <FormFooter onCancel={onCancel} ready={isCompletePin(pin)} busy={saving} />
      </form>
    </Modal>
    {guard.dialog}
    </>
  );
}
