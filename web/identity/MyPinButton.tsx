// "Mi PIN" in the top bar: the signed-in person changes their own PIN, proving the current one.

import { useState } from 'preact/hooks';

import { errorText } from '../ui/errorText';
import { FormFooter } from '../ui/FormFooter';
import { useGuardedClose } from '../ui/guardedClose';
import { Modal } from '../ui/Modal';
import { PinField } from '../ui/PinField';
import { showToast } from '../ui/toast';
import { hostCall } from '../store';

export function MyPinButton() {
  const [open, setOpen] = useState(false);
  return (
    <>
      <button type="button" class="link" onClick={() => setOpen(true)}>
        Mi PIN
      </button>
      {open && <ChangePinDialog onClose={() => setOpen(false)} />}
    </>
  );
}

// The dialog's fields live and die with it, so PINs never linger after it closes.
function ChangePinDialog({ onClose }: { onClose: () => void }) {
  const [currentPin, setCurrentPin] = useState('');
  const [newPin, setNewPin] = useState('');
  const [repeated, setRepeated] = useState('');
  const [error, setError] = useState('');
  const [busy, setBusy] = useState(false);
  const guard = useGuardedClose(currentPin !== '' || newPin !== '' || repeated !== '', onClose, 'Cambiar mi PIN');

  const submit = async (event: Event) => {
    event.preventDefault();
    if (busy) return;
    setError('');
    if (newPin !== repeated) {
      setError('Los dos PIN nuevos no coinciden.');
      return;
    }
    setBusy(true);
    try {
      await hostCall('changeMyPin', { currentPin, newPin });
      setCurrentPin('');
      setNewPin('');
      setRepeated('');
      onClose();
      showToast('Listo, tu PIN cambió.');
    } catch (failure) {
      setError(errorText(failure));
      setBusy(false);
    }
  };

  return (
    <>
    <Modal title="Cambiar mi PIN" onClose={guard.close}>
      <form class="stack" onSubmit={submit}>
        <PinField label="PIN actual" value={currentPin} onChange={setCurrentPin} autoFocus />
        <div class="form-row">
          <PinField label="PIN nuevo" value={newPin} onChange={setNewPin} />
          <PinField label="Repetilo" value={repeated} onChange={setRepeated} />
        </div>
        {error && <p class="error">{error}</p>}
        <FormFooter onCancel={onClose} busy={busy} />
      </form>
    </Modal>
    {guard.dialog}
    </>
  );
}
