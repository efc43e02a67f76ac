// A patient's data as typed: name, phone, e-mail, insurer with plan and member number, and the
// WhatsApp consent, each with the core's refusal about it under it. Drawn by the
// new-appointment dialog's quick registration and by the patient's card, each inside its own
// container and with the insurers it offers.

import type { Ref } from 'preact';

import type { PatientFields } from './patientCard';
import { TextField } from '../ui/TextField';
import { planChoices, type InsurerChoice } from './patientCard';

interface PatientDataFieldsProps {
  /** The insurer as `insurerId`, "" for "Particular". */
  fields: PatientFields;
  onChange: (change: Partial<PatientFields>) => void;
  insurers: readonly InsurerChoice[];
  emailLabel: string;
  /** Offer the typed plan even when the insurer no longer lists it (a stored plan, kept). */
  keepPlan?: boolean;
  /** Given to "Nombre", for the caller to focus. */
  firstRef?: Ref<HTMLInputElement>;
  /** The core's refusals, by the field they are about. */
  problems?: FieldProblems;
  /** The phone or e-mail field was left: the caller may check what was typed there. */
  onLeave?: (field: 'phone' | 'email') => void;
}

export type FieldProblems = Partial<Record<keyof PatientFields, string>>;

export function PatientDataFields({
  fields,
  onChange,
  insurers,
  emailLabel,
  keepPlan = false,
  firstRef,
  problems = {},
  onLeave,
}: PatientDataFieldsProps) {
  const insurer = insurers.find((choice) => choice.id === fields.insurerId);
  const plans = keepPlan ? planChoices(insurer, fields.plan) : (insurer?.plans ?? []);
  return (
    <>
      <div class="form-row">
        <TextField
          label="Nombre"
          value={fields.firstName}
          onValue={(firstName) => onChange({ firstName })}
          inputRef={firstRef}
          error={problems.firstName}
        />
        <TextField
          label="Apellido"
          value={fields.lastName}
          onValue={(lastName) => onChange({ lastName })}
          error={problems.lastName}
        />
      </div>
      <div class="form-row">
        <TextField
          label="Celular (WhatsApp)"
          type="tel"
          placeholder="11 2345 6789"
          value={fields.phone}
          onValue={(phone) => onChange({ phone })}
          error={problems.phone}
          onBlur={onLeave && (() => onLeave('phone'))}
        />
        <TextField
          label={emailLabel}
          type="email"
          placeholder="opcional"
          value={fields.email}
          onValue={(email) => onChange({ email })}
          error={problems.email}
          onBlur={onLeave && (() => onLeave('email'))}
        />
      </div>
      <div class="form-row">
        <label class="field">
          <span class="field-label">Obra social</span>
          <select
            value={fields.insurerId}
            onChange={(event) => onChange({ insurerId: event.currentTarget.value, plan: '' })}
          >
            <option value="">Particular</option>
            {insurers.map((choice) => (
              <option key={choice.id} value={choice.id}>
                {choice.name}
              </option>
            ))}
          </select>
        </label>
        {insurer && (
          <label class="field">
            <span class="field-label">Plan</span>
            <select value={fields.plan} onChange={(event) => onChange({ plan: event.currentTarget.value })}>
              <option value="">—</option>
              {plans.map((plan) => (
                <option key={plan} value={plan}>
                  {plan}
                </option>
              ))}
            </select>
          </label>
        )}
        {insurer && (
          <TextField
            label="Nº afiliado"
            value={fields.memberNumber}
            onValue={(memberNumber) => onChange({ memberNumber })}
          />
        )}
      </div>
      <label class="check">
        <input
          type="checkbox"
          checked={fields.whatsappConsent}
          onChange={(event) => onChange({ whatsappConsent: event.currentTarget.checked })}
        />
        <span>Acepta recibir recordatorios por WhatsApp</span>
      </label>
    </>
  );
}
