// "Cobrar": one payment taken at the desk — an appointment's copay or fee, or, without an
// appointment, something sold at the desk (a deposit, a private visit), which says what it is
// for. The amount is typed as people write it ("3.000" or "3.000,50") and the core reads it into
// whole cents; one press takes one payment.

import { useEffect, useRef, useState } from 'preact/hooks';

import { errorText } from '../ui/errorText';
import { useGuardedClose } from '../ui/guardedClose';
import { Modal } from '../ui/Modal';
import { TextField } from '../ui/TextField';
import { hostCall } from '../store';
import type { PaymentMethod, PaymentRecord } from './contract.gen';
import { PAYMENT_METHODS, typedAmount } from './payments';

export interface PaymentDialogProps {
  /** The appointment paid for, with its patient's name; none for a payment without one. */
  appointment?: { id: string; patientName: string; copayCents: number | null } | undefined;
  /** Without an appointment: the professionals it may be for ("id", "Apellido, Nombre"). */
  professionals?: readonly { id: string; name: string }[];
  onClose: () => void;
  onPaid?: (payment: PaymentRecord) => void;
}

export function PaymentDialog({ appointment, professionals = [], onClose, onPaid }: PaymentDialogProps) {
  const startAmount = appointment?.copayCents ? typedAmount(appointment.copayCents) : '';
  const [amount, setAmount] = useState(startAmount);
  const [method, setMethod] = useState<PaymentMethod | ''>('');
  const [note, setNote] = useState('');
  const [professionalId, setProfessionalId] = useState('');
  const [error, setError] = useState('');
  const [busy, setBusy] = useState(false);
  const amountField = useRef<HTMLInputElement>(null);
  useEffect(() => amountField.current?.focus(), []);
  const typed = amount !== startAmount || note !== '' || method !== '';
  const guard = useGuardedClose(typed, onClose, 'Cobrar');

  const submit = async (event: Event) => {
    event.preventDefault();
    if (busy) return;
    if (method === '') {
      setError('Elegí cómo pagó.');
      return;
    }
    setError('');
    setBusy(true);
    try {
      const payment = await hostCall('recordPayment', {
        ...(appointment ? { appointmentId: appointment.id } : {}),
        amount,
        method,
        ...(note.trim() !== '' ? { note } : {}),
        ...(!appointment && professionalId ? { professionalId } : {}),
      });
      onPaid?.(payment);
      onClose();
    } catch (failure) {
      setError(errorText(failure));
    } finally {
      setBusy(false);
    }
  };

  return (
    <>
      <Modal title={appointment ? 'Cobrar' : 'Cobro sin turno'} onClose={guard.close} closing={!busy}>
        <form class="stack payment-form" onSubmit={submit}>
          {appointment && (
            <p class="payment-who">
              <strong>{appointment.patientName}</strong>
              {appointment.copayCents !== null && <span class="muted"> · copago del turno</span>}
            </p>
          )}
          <TextField label="Importe ($)" value={amount} onValue={setAmount} placeholder="3.000" inputRef={amountField} />
          <fieldset class="method-choice">
            <legend class="field-label">Cómo pagó</legend>
            <div class="method-buttons" role="radiogroup" aria-label="Cómo pagó">
              {PAYMENT_METHODS.map((each) => (
                <button
                  key={each.method}
                  type="button"
                  role="radio"
                  aria-checked={method === each.method}
                  class={method === each.method ? 'chosen' : undefined}
                  onClick={() => {
                    setMethod(each.method);
                    setError('');
                  }}
                >
                  {each.label}
                </button>
              ))}
            </div>
          </fieldset>
          {!appointment && professionals.length > 0 && (
            <label class="field">
              <span class="field-label">Profesional (opcional)</span>
              <select value={professionalId} onChange={(event) => setProfessionalId(event.currentTarget.value)}>
                <option value="">Ninguno</option>
                {professionals.map((professional) => (
                  <option key={professional.id} value={professional.id}>
                    {professional.name}
                  </option>
                ))}
              </select>
            </label>
          )}
          <TextField
            label={appointment ? 'Nota (opcional)' : 'Qué se cobra'}
            value={note}
            onValue={setNote}
            placeholder={appointment ? '' : 'Seña, consulta particular…'}
          />
          {error && (
            <p class="error" role="alert">
              {error}
            </p>
          )}
          <div class="modal-foot">
            <button type="button" disabled={busy} onClick={onClose}>
              Cancelar
            </button>
            <button type="submit" class="primary" disabled={busy} aria-busy={busy}>
              {busy ? 'Cobrando…' : 'Cobrar'}
            </button>
          </div>
        </form>
      </Modal>
      {guard.dialog}
    </>
  );
}
