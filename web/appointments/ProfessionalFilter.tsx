// The "Profesional" select above a list that can show one professional or all ("Todos"): the
// absences and the waiting list filter by it.

import { professionalLabel } from './bookingForm';
import type { Professional } from './records';

export function ProfessionalFilter({
  professionals,
  value,
  onValue,
}: {
  professionals: Professional[];
  value: string;
  onValue: (id: string) => void;
}) {
  return (
    <label class="field inline-field">
      <span class="field-label">Profesional</span>
      <select value={value} onChange={(event) => onValue(event.currentTarget.value)}>
        <option value="">Todos</option>
        {professionals.map((professional) => (
          <option key={professional.id} value={professional.id}>
            {professionalLabel(professional)}
          </option>
        ))}
      </select>
    </label>
  );
}
