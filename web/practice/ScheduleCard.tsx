// The professional editor's working-hours card: one line per weekly rule (day, hours, slot length,
// room, overbookings and the dates it holds between), added and removed in place.

import { Component } from 'preact';
import { useRef } from 'preact/hooks';

import { DateField } from '../ui/DateField';
import { todayInPractice } from '../ui/practiceTime';
import type { ScheduleRuleRecord } from './contract.gen';
import { withRule } from './professionals';
import { newScheduleRule, SLOT_CHOICES, timeChoices, WEEK_ORDER, WEEKDAY_NAMES } from './schedule';

const SCHEDULE_COLUMNS = ['Día', 'Desde', 'Hasta', 'Turno cada', 'Consultorio', 'Sobreturnos', 'Vigente desde', 'Hasta'];

export function ScheduleCard({ rules, onRules }: { rules: ScheduleRuleRecord[]; onRules: (rules: ScheduleRuleRecord[]) => void }) {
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
          {WEEK_ORDER.map((weekday) => (
            <option key={weekday} value={String(weekday)}>
              {WEEKDAY_NAMES[weekday]}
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
        <DateField label="Vigente desde" value={rule.validFrom} onValue={(validFrom) => onChange({ validFrom })} />
      </td>
      <td>
        <DateField
          label="Vigente hasta"
          allowEmpty
          value={rule.validTo ?? ''}
          onValue={(validTo) => (validTo === '' ? onClearEnd() : onChange({ validTo }))}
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
