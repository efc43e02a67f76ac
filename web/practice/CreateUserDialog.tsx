// "+ Crear usuario": a sign-in of their own for a professional, a member of role "MEDICO" linked
// to the professional's record, made by `inviteMember` (which checks the name, the PIN and that
// the professional has no user yet). The list shows the new user by itself through its live
// members query.

import { useEffect, useRef, useState } from 'preact/hooks';

import { errorText } from '../ui/errorText';
import { useGuardedClose } from '../ui/guardedClose';
import { Modal } from '../ui/Modal';
import { PinField } from '../ui/PinField';
import { FormFooter } from '../ui/FormFooter';
import { hostCall } from '../store';
import type { ProfessionalRow } from './professionals';

interface CreateUserDialogProps {
  professional: ProfessionalRow;
  onClose: () => void;
}

export function CreateUserDialog({ professional, onClose }: CreateUserDialogProps) {
  const personName = `${professional.firstName ?? ''} ${professional.lastName ?? ''}`;
  const [fullName, setFullName] = useState(personName.trim());
  const [pin, setPin] = useState('');
  const [error, setError] = useState('');
  const [busy, setBusy] = useState(false);
  const [created, setCreated] = useState<string | null>(null);
  const title = `Usuario para ${personName}`;
  const guard = useGuardedClose(created === null && (pin !== '' || fullName.trim() !== personName.trim()), onClose, title);

  const submit = async (event: Event) => {
    event.preventDefault();
    if (busy) return;
    setError('');
    setBusy(true);
    try {
      await hostCall('inviteMember', { pin, fullName: fullName.trim(), role: 'MEDICO', professionalId: professional.id });
      setCreated(fullName.trim());
    } catch (failure) {
      setError(errorText(failure));
    } finally {
      setBusy(false);
    }
  };

  return (
    <>
    <Modal title={title} onClose={guard.close}>
      {created !== null ? (
        <>
          <p class="notice">
            Listo: <strong>{created}</strong> ya puede entrar eligiendo su nombre y su PIN. Ve solo su agenda.
          </p>
          <div class="modal-foot">
            <CloseButton onClose={onClose} />
          </div>
        </>
      ) : (
        <form class="stack" onSubmit={submit}>
          <p class="muted">
            Se crea con rol <strong>Profesional</strong>, vinculado a esta ficha: ve y atiende solo sus turnos.
          </p>
          <label class="field">
            <span class="field-label">Nombre y apellido</span>
            <input
              type="text"
              required
              value={fullName}
              onInput={(event) => setFullName(event.currentTarget.value)}
            />
          </label>
          <PinField label="Su PIN (4 números)" value={pin} onChange={setPin} autoFocus />
          <p class="error form-error" role="alert">
            {error}
          </p>
          <FormFooter onCancel={onClose} busy={busy} submit="Crear usuario" busyLabel="Creando…" />
        </form>
      )}
    </Modal>
    {guard.dialog}
    </>
  );
}

// Takes the keyboard when the answer appears, so Enter closes the dialog.
function CloseButton({ onClose }: { onClose: () => void }) {
  const button = useRef<HTMLButtonElement>(null);
  useEffect(() => button.current?.focus(), []);
  return (
    <button ref={button} type="button" class="primary" onClick={onClose}>
      Cerrar
    </button>
  );
}
