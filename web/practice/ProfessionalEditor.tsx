// The editor of one professional, in place of the list: general data, weekly working hours and
// accepted insurers, on a copy of the stored document. Nothing is stored until "Guardar"
// succeeds; the core tidies and checks the record and answers either what to fix or the write.

import { Component, type ComponentChildren } from 'preact';
import { useEffect, useRef, useState } from 'preact/hooks';

import { todayInPractice } from '../ui/practiceTime';
import { ErrorList } from '../ui/ErrorList';
import { FormFooter } from '../ui/FormFooter';
import { TextField } from '../ui/TextField';
import { errorText } from '../ui/errorText';
import { hostCall, type AcceptedInsurerRecord, type ProfessionalRecord, type ScheduleRuleRecord } from '../store';
import {
  editorCopy,
  type InsurerRow,
  listName,
  PALETTE,
  type ProfessionalRow,
  recordToSave,
  specialtiesText,
  withRule,
} from './professionals';
import { newScheduleRule, SLOT_CHOICES, timeChoices, WEEKDAY_NAMES } from './schedule';

interface ProfessionalEditorProps {
  /** The professional as stored when the editor opened; null for a new one. */
  stored: ProfessionalRow | null;
  insurers: readonly InsurerRow[];
  onDone: () => void;
}

export function ProfessionalEditor({ stored, insurers, onDone }: ProfessionalEditorProps) {
  const [copy, setCopy] = useState<ProfessionalRecord>(() => editorCopy(stored));
  const [specialties, setSpecialties] = useState(() => specialtiesText(stored ?? {}));
  const [errors, setErrors] = useState<string[]>([]);
  const [saving, setSaving] = useState(false);
  // New messages are brought into view: the list grows above the buttons just pressed.
  const errorsRef = useRef<HTMLDivElement>(null);
  useEffect(() => {
    if (errors.length > 0) errorsRef.current?.scrollIntoView({ block: 'nearest' });
  }, [errors]);

  const change = (fields: Partial<ProfessionalRecord>) => setCopy((current) => ({ ...current, ...fields }));

  const save = async (event: Event) => {
    event.preventDefault();
    if (saving) return;
    setSaving(true);
    const professional = recordToSave(copy, specialties);
    try {
      const answer = await hostCall(
        'saveProfessional',
        stored ? { id: stored.id, professional } : { professional },
      );
      if ('messages' in answer) {
        setErrors(answer.messages);
        setSaving(false);
      } else {
        onDone();
      }
    } catch (failure) {
      setErrors([errorText(failure)]);
      setSaving(false);
    }
  };

  return (
    <form class="stack professional-editor" onSubmit={save} noValidate>
      <div class="section-head">
        <h2>{stored ? `Editar: ${listName(stored)}` : 'Nuevo profesional'}</h2>
        <button type="button" class="link" onClick={onDone}>
          ← Volver
        </button>
      </div>
      <GeneralCard copy={copy} change={change} specialties={specialties} onSpecialties={setSpecialties} />
      <ScheduleCard rules={copy.schedule} onRules={(schedule) => change({ schedule })} />
      <InsurersCard
        insurers={insurers}
        accepted={copy.insurers}
        onAccepted={(accepted) => change({ insurers: accepted })}
      />
      <div ref={errorsRef}>
        <ErrorList errors={errors} />
      </div>
      <FormFooter onCancel={onDone} busy={saving} />
    </form>
  );
}

// ---- General card ----

interface GeneralCardProps {
  copy: ProfessionalRecord;
  change: (fields: Partial<ProfessionalRecord>) => void;
  specialties: string;
  onSpecialties: (text: string) => void;
}

function GeneralCard({ copy, change, specialties, onSpecialties }: GeneralCardProps) {
  return (
    <section class="card stack">
      <div class="form-row">
        <TextField label="Nombre" value={copy.firstName} onValue={(firstName) => change({ firstName })} />
        <TextField label="Apellido" value={copy.lastName} onValue={(lastName) => change({ lastName })} />
        <TextField
          label="Especialidades (separadas por coma)"
          value={specialties}
          onValue={onSpecialties}
          placeholder="Clínica médica, Cardiología"
        />
      </div>
      <div class="form-row">
        <TextField
          label="Matrícula nacional"
          value={copy.licenseNational}
          onValue={(licenseNational) => change({ licenseNational })}
        />
        <TextField
          label="Matrícula provincial"
          value={copy.licenseProvincial}
          onValue={(licenseProvincial) => change({ licenseProvincial })}
        />
        <ColorChoice color={copy.color} onColor={(color) => change({ color })} />
      </div>
      <div class="actions check-row">
        <label class="check">
          <input
            type="checkbox"
            checked={copy.active === true}
            onChange={(event) => change({ active: event.currentTarget.checked })}
          />
          <span>Activo</span>
        </label>
        <label class="check">
          <input
            type="checkbox"
            checked={copy.onlineBooking === true}
            onChange={(event) => change({ onlineBooking: event.currentTarget.checked })}
          />
          <span>Acepta reserva online</span>
        </label>
      </div>
    </section>
  );
}

function ColorChoice({ color, onColor }: { color: string | undefined; onColor: (color: string) => void }) {
  // A colour stored from elsewhere stays offered, so opening the editor never changes it.
  const colors: readonly string[] =
    color && !(PALETTE as readonly string[]).includes(color) ? [...PALETTE, color] : PALETTE;
  return (
    <div class="field">
      <span class="field-label" id="professional-color-label">
        Color en la agenda
      </span>
      <div class="swatches" role="group" aria-labelledby="professional-color-label">
        {colors.map((code) => (
          <button
            key={code}
            type="button"
            class={code === color ? 'swatch chosen' : 'swatch'}
            style={{ background: code }}
            aria-label={`Color ${code}`}
            aria-pressed={code === color}
            onClick={() => onColor(code)}
          />
        ))}
      </div>
    </div>
  );
}

// ---- Working-hours card ----

const SCHEDULE_COLUMNS = ['Día', 'Desde', 'Hasta', 'Turno cada', 'Consultorio', 'Sobreturnos', 'Vigente desde', 'Hasta'];

function ScheduleCard({ rules, onRules }: { rules: ScheduleRuleRecord[]; onRules: (rules: ScheduleRuleRecord[]) => void }) {
  // Lines have no id of their own; these keys follow them when one is removed.
  const keys = useRef<number[]>([]);
  const nextKey = useRef(0);
  while (keys.current.length < rules.length) keys.current.push(nextKey.current++);

  const add = () => onRules([...rules, newScheduleRule(rules, todayInPractice())]);
  const remove = (index: number) => {
    keys.current.splice(index, 1);
    onRules(rules.filter((_, at) => at !== index));
  };
  const update = (index: number, change: Partial<ScheduleRuleRecord>) => onRules(withRule(rules, index, change));
  const clearEnd = (index: number) =>
    onRules(
      rules.map((rule, at) => {
        if (at !== index) return rule;
        const { validTo: _cleared, ...open } = rule;
        return open;
      }),
    );

  return (
    <section class="card stack">
      <div class="section-head">
        <h3>Horarios de atención</h3>
        <button type="button" onClick={add}>
          + Agregar franja
        </button>
      </div>
      {rules.length === 0 ? (
        <p class="muted">Sin horarios: no se le van a poder dar turnos.</p>
      ) : (
        <div class="table-wrap">
          <table class="table schedule-table">
            <thead>
              <tr>
                {SCHEDULE_COLUMNS.map((title, index) => (
                  <th key={index}>{title}</th>
                ))}
                <th aria-label="Quitar" />
              </tr>
            </thead>
            <tbody>
              {rules.map((rule, index) => (
                <RuleLine
                  key={keys.current[index]}
                  rule={rule}
                  onChange={(change) => update(index, change)}
                  onClearEnd={() => clearEnd(index)}
                  onRemove={() => remove(index)}
                />
              ))}
            </tbody>
          </table>
        </div>
      )}
    </section>
  );
}

interface RuleLineProps {
  rule: ScheduleRuleRecord;
  onChange: (change: Partial<ScheduleRuleRecord>) => void;
  onClearEnd: () => void;
  onRemove: () => void;
}

function RuleLine({ rule, onChange, onClearEnd, onRemove }: RuleLineProps) {
  // A length stored from elsewhere stays offered, so opening the editor never changes it.
  const slotChoices: readonly number[] = (SLOT_CHOICES as readonly number[]).includes(rule.slotMin)
    ? SLOT_CHOICES
    : [...SLOT_CHOICES, rule.slotMin].sort((a, b) => a - b);
  return (
    <tr>
      <td>
        <select
          aria-label="Día"
          value={String(rule.weekday)}
          onChange={(event) => onChange({ weekday: Number(event.currentTarget.value) })}
        >
          {WEEKDAY_NAMES.map((name, weekday) => (
            <option key={weekday} value={String(weekday)}>
              {name}
            </option>
          ))}
        </select>
      </td>
      <td>
        <TimeSelect label="Desde" value={rule.start} onTime={(start) => onChange({ start })} />
      </td>
      <td>
        <TimeSelect label="Hasta" value={rule.end} onTime={(end) => onChange({ end })} />
      </td>
      <td>
        <select
          aria-label="Turno cada"
          value={String(rule.slotMin)}
          onChange={(event) => onChange({ slotMin: Number(event.currentTarget.value) })}
        >
          {slotChoices.map((minutes) => (
            <option key={minutes} value={String(minutes)}>
              {minutes} min
            </option>
          ))}
        </select>
      </td>
      <td>
        <input
          type="text"
          aria-label="Consultorio"
          value={rule.room ?? ''}
          onInput={(event) => onChange({ room: event.currentTarget.value })}
        />
      </td>
      <td>
        <input
          type="number"
          min={0}
          max={20}
          step={1}
          aria-label="Sobreturnos"
          value={rule.maxOverbooks ?? ''}
          onInput={(event) => {
            const input = event.currentTarget;
            onChange({ maxOverbooks: input.value === '' ? null : input.valueAsNumber });
          }}
        />
      </td>
      <td>
        <input
          type="date"
          aria-label="Vigente desde"
          value={rule.validFrom}
          onInput={(event) => onChange({ validFrom: event.currentTarget.value })}
        />
      </td>
      <td>
        <input
          type="date"
          aria-label="Vigente hasta"
          value={rule.validTo ?? ''}
          onInput={(event) => {
            const validTo = event.currentTarget.value;
            if (validTo === '') onClearEnd();
            else onChange({ validTo });
          }}
        />
      </td>
      <td>
        <button type="button" class="danger" aria-label="Quitar franja" title="Quitar franja" onClick={onRemove}>
          ✕
        </button>
      </td>
    </tr>
  );
}

interface TimeSelectProps {
  label: string;
  value: string;
  onTime: (time: string) => void;
}

// A choice rather than a time field: it reads the same on every computer and can say "24:00",
// the end of a day worked to midnight. Typing "09:3" on it picks 09:30.
function TimeSelect({ label, value, onTime }: TimeSelectProps) {
  return (
    <select aria-label={label} value={value} onChange={(event) => onTime(event.currentTarget.value)}>
      <TimeOptions choices={timeChoices(value)} />
    </select>
  );
}

// Almost three hundred options per field: drawn again only when the list itself changes.
class TimeOptions extends Component<{ choices: readonly string[] }> {
  override shouldComponentUpdate(next: { choices: readonly string[] }) {
    return next.choices !== this.props.choices;
  }

  override render() {
    return this.props.choices.map((time) => (
      <option key={time} value={time}>
        {time}
      </option>
    ));
  }
}

// ---- Insurers card ----

interface InsurersCardProps {
  insurers: readonly InsurerRow[];
  accepted: Record<string, AcceptedInsurerRecord>;
  onAccepted: (accepted: Record<string, AcceptedInsurerRecord>) => void;
}

function InsurersCard({ insurers, accepted, onAccepted }: InsurersCardProps) {
  // Entries of insurers no longer active stay in the record untouched, out of sight.
  const offered = insurers.filter((insurer) => insurer.active === true);
  const tick = (insurer: InsurerRow, ticked: boolean) => {
    const next = { ...accepted };
    if (ticked) next[insurer.id] = { name: insurer.name ?? '', copay: 0 };
    else delete next[insurer.id];
    onAccepted(next);
  };
  const changeEntry = (id: string, change: Partial<AcceptedInsurerRecord>) =>
    onAccepted({ ...accepted, [id]: { ...accepted[id], ...change } as AcceptedInsurerRecord });

  return (
    <section class="card stack">
      <h3>Obras sociales que atiende</h3>
      {offered.length === 0 ? (
        <p class="muted">Primero cargá obras sociales en la pestaña “Obras sociales”.</p>
      ) : (
        <div class="insurer-lines">
          {offered.map((insurer) => {
            const entry = accepted[insurer.id];
            return (
              <InsurerLine key={insurer.id} name={insurer.name ?? insurer.id} ticked={entry !== undefined} onTick={(ticked) => tick(insurer, ticked)}>
                {entry && (
                  <>
                    <CopayField copay={entry.copay} onCopay={(copay) => changeEntry(insurer.id, { copay })} />
                    <label class="field">
                      <span class="field-label">Nota para secretaría</span>
                      <input
                        type="text"
                        value={entry.notes ?? ''}
                        placeholder="Ej: pedir bono, solo primera vez"
                        onInput={(event) => changeEntry(insurer.id, { notes: event.currentTarget.value })}
                      />
                    </label>
                  </>
                )}
              </InsurerLine>
            );
          })}
        </div>
      )}
    </section>
  );
}

interface InsurerLineProps {
  name: string;
  ticked: boolean;
  onTick: (ticked: boolean) => void;
  children?: ComponentChildren;
}

function InsurerLine({ name, ticked, onTick, children }: InsurerLineProps) {
  return (
    <div class={ticked ? 'insurer-line ticked' : 'insurer-line'}>
      <label class="check insurer-name">
        <input type="checkbox" checked={ticked} onChange={(event) => onTick(event.currentTarget.checked)} />
        <span>{name}</span>
      </label>
      {children}
    </div>
  );
}

// The field is left to the browser while typing: an emptied field counts as 0 without a "0"
// jumping into it. A value that is not a number goes as such, and the core names the insurer.
function CopayField({ copay, onCopay }: { copay: number | undefined; onCopay: (copay: number) => void }) {
  const [initial] = useState(() => (copay === undefined ? '' : String(copay)));
  return (
    <label class="field copay-field">
      <span class="field-label">Copago ($)</span>
      <input
        type="number"
        min={0}
        step={100}
        defaultValue={initial}
        onInput={(event) => {
          const input = event.currentTarget;
          onCopay(input.value === '' ? 0 : input.valueAsNumber);
        }}
      />
    </label>
  );
}
