// How a professional reads in every list and choice of the program: last name, comma, first name
// (the way names are stored on appointments). Rows come from the live bindings, so a field may be
// missing or of another kind.

export interface NamedProfessional {
  firstName?: unknown;
  lastName?: unknown;
}

export function professionalName(professional: NamedProfessional): string {
  const text = (value: unknown) => (typeof value === 'string' ? value : '');
  return `${text(professional.lastName)}, ${text(professional.firstName)}`;
}
