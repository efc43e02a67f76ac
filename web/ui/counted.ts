// A number with its noun in the right number: "1 turno", "2 turnos", "0 turnos".

export function counted(count: number, one: string, many: string): string {
  return `${count} ${count === 1 ? one : many}`;
}

/** The noun alone, for screens that set the number apart (in bold). */
export function nounFor(count: number, one: string, many: string): string {
  return count === 1 ? one : many;
}
