// The seven weekdays as boxes to tick, Monday first, as the core counts them (1 Monday … 7
// Sunday): the waiting list's days and a series' days.

export const WEEKDAYS: readonly { day: number; short: string; name: string }[] = [
  { day: 1, short: 'Lu', name: 'lunes' },
  { day: 2, short: 'Ma', name: 'martes' },
  { day: 3, short: 'Mi', name: 'miércoles' },
  { day: 4, short: 'Ju', name: 'jueves' },
  { day: 5, short: 'Vi', name: 'viernes' },
  { day: 6, short: 'Sá', name: 'sábado' },
  { day: 7, short: 'Do', name: 'domingo' },
];

interface WeekdayPicksProps {
  days: readonly number[];
  onDays: (days: number[]) => void;
  /** What the group is, for a screen reader. */
  label: string;
}

export function WeekdayPicks({ days, onDays, label }: WeekdayPicksProps) {
  const toggle = (day: number) =>
    onDays(days.includes(day) ? days.filter((each) => each !== day) : [...days, day].sort());
  return (
    <span class="weekday-picks" role="group" aria-label={label}>
      {WEEKDAYS.map(({ day, short, name }) => (
        <label key={day} class="check weekday-pick" title={name}>
          <input type="checkbox" checked={days.includes(day)} onChange={() => toggle(day)} />
          <span>{short}</span>
        </label>
      ))}
    </span>
  );
}
