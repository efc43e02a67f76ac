// "Datos de la cobertura": what the insurer pays the visit only with — the member number, the
// plan, the order or voucher number, the token validated at the desk and the authorization
// code — recorded on the appointment by the core (recordCoverage). It opens on "Llegó" for a
// visit that lacks something its insurer needs, offering to save and mark the arrival, or to mark
// it without them; and from the detail or the month's close at any time, to complete or correct.

import { useEffect, useMemo, useRef, useState } from 'preact/hooks';

import { errorText } from '../ui/errorText';
import { useGuardedClose } from '../ui/guardedClose';
import { Modal } from '../ui/Modal';
import { TextField } from '../ui/TextField';
import { hostCall } from '../store';
import type { CoverageNeeds } from './contract.gen';
import { textOf } from './records';

/** The visit as the dialog shows and fills it. */
export interface CoverageVisit {
  id: string;
  patientName: string;
  insurerName: string;
  /** When the visit is: "lunes 2/3 09:00". */
  when?: string;
  memberNumber: string;
  plan: string;
  orderNumber: string;
  token: string;
  authorization: string;
}

export interface CoverageDialogProps {
  visit: CoverageVisit;
  needs: CoverageNeeds;
  /** The insurer's plans, to choose from; any text when it lists none. */
  plans: readonly string[];
  /** "Llegó": the primary button also marks the arrival, and a second one marks it without the data. */
  onArrive?: () => Promise<void>;
  onClose: () => void;
  /** After the core stored what was typed. */
  onSaved?: () => void;
}

type Fields = Pick<CoverageVisit, 'memberNumber' | 'plan' | 'orderNumber' | 'token' | 'authorization'>;

export function CoverageDialog({ visit, needs, plans, onArrive, onClose, onSaved }: CoverageDialogProps) {
  const first: Fields = useMemo(
    () => ({
      memberNumber: visit.memberNumber,
      plan: visit.plan,
      orderNumber: visit.orderNumber,
      token: visit.token,
      authorization: visit.authorization,
    }),
    [visit],
  );
  const [fields, setFields] = useState<Fields>(first);
  const [error, setError] = useState('');
  const [busy, setBusy] = useState<'save' | 'arrive' | null>(null);
  const firstField = useRef<HTMLInputElement>(null);
  useEffect(() => firstField.current?.focus(), []);
  const changed = (Object.keys(fields) as (keyof Fields)[]).filter((key) => fields[key] !== first[key]);
  const guard = useGuardedClose(changed.length > 0, onClose, 'Datos de la cobertura');
  const set = (key: keyof Fields) => (value: string) => setFields((current) => ({ ...current, [key]: value }));

  // A field is asked when the insurer needs it or the visit already holds one.
  const shows = (need: boolean, value: string) => need || value !== '';

  const save = async (event?: Event) => {
    event?.preventDefault();
    setError('');
    setBusy('save');
    try {
      if (changed.length > 0) {
        const sent: Record<string, string> = {};
        for (const key of changed) sent[key] = fields[key];
        await hostCall('recordCoverage', { appointmentId: visit.id, ...sent });
      }
      onSaved?.();
      if (onArrive) await onArrive();
      onClose();
    } catch (failure) {
      setError(errorText(failure));
    } finally {
      setBusy(null);
    }
  };

  const arriveWithout = async () => {
    if (!onArrive) return;
    setError('');
    setBusy('arrive');
    try {
      await onArrive();
      onClose();
    } catch (failure) {
      setError(errorText(failure));
    } finally {
      setBusy(null);
    }
  };

  const saveLabel = onArrive ? 'Guardar y marcar llegada' : 'Guardar';
  return (
    <>
      <Modal title="Datos de la cobertura" onClose={guard.close} closing={busy === null}>
        <form class="stack coverage-form" onSubmit={save}>
          <p class="coverage-who">
            <strong>{visit.patientName}</strong>
            <span class="muted">
              {' · '}
              {visit.insurerName}
              {visit.when ? ` · ${visit.when}` : ''}
            </span>
          </p>
          <div class="form-row">
            <TextField label="N.º de afiliado" value={fields.memberNumber} onValue={set('memberNumber')} inputRef={firstField} />
            {plans.length > 0 ? (
              <label class="field">
                <span class="field-label">Plan</span>
                <select value={fields.plan} onChange={(event) => set('plan')(event.currentTarget.value)}>
                  <option value="">Sin plan</option>
                  {plans.map((plan) => (
                    <option key={plan} value={plan}>
                      {plan}
                    </option>
                  ))}
                  {fields.plan !== '' && !plans.includes(fields.plan) && <option value={fields.plan}>{fields.plan}</option>}
                </select>
              </label>
            ) : (
              <TextField label="Plan" value={fields.plan} onValue={set('plan')} />
            )}
          </div>
          {shows(needs.order, first.orderNumber) && (
            <TextField label="N.º de orden o bono" value={fields.orderNumber} onValue={set('orderNumber')} />
          )}
          {shows(needs.token, first.token) && (
            <TextField
              label="Token (validado en el mostrador)"
              value={fields.token}
              onValue={set('token')}
              placeholder="El código que le llegó al paciente"
            />
          )}
          {shows(needs.authorization, first.authorization) && (
            <TextField label="Código de autorización" value={fields.authorization} onValue={set('authorization')} />
          )}
          {needs.signature && <p class="muted small">Esta obra social pide además la firma del paciente en la planilla del mes.</p>}
          {error && (
            <p class="error" role="alert">
              {error}
            </p>
          )}
          <div class="modal-foot">
            {onArrive ? (
              <button type="button" disabled={busy !== null} onClick={arriveWithout}>
                {busy === 'arrive' ? 'Marcando…' : 'Llegó sin estos datos'}
              </button>
            ) : (
              <button type="button" disabled={busy !== null} onClick={onClose}>
                Cancelar
              </button>
            )}
            <button type="submit" class="primary" disabled={busy !== null} aria-busy={busy === 'save'}>
              {busy === 'save' ? 'Guardando…' : saveLabel}
            </button>
          </div>
        </form>
      </Modal>
      {guard.dialog}
    </>
  );
}

/** The visit of an agenda appointment, as the dialog takes it. */
export function coverageVisitOf(appointment: {
  id: string;
  patientName?: unknown;
  insurerName?: unknown;
  memberNumber?: unknown;
  plan?: unknown;
  orderNumber?: unknown;
  token?: unknown;
  authorization?: unknown;
}): CoverageVisit {
  return {
    id: appointment.id,
    patientName: textOf(appointment.patientName),
    insurerName: textOf(appointment.insurerName),
    memberNumber: textOf(appointment.memberNumber),
    plan: textOf(appointment.plan),
    orderNumber: textOf(appointment.orderNumber),
    token: textOf(appointment.token),
    authorization: textOf(appointment.authorization),
  };
}
