// Our own words for the checks the browser makes on a form's fields (a required field left
// blank, a PIN's four digits, an e-mail's shape, a number's range). Left to itself the web view
// says them in Spain's Spanish and vaguely ("Haz coincidir el formato solicitado."); every field
// of the page gets these instead, set as the field's custom validity whenever it is checked or
// typed in. Screens that check in the core use noValidate and never reach these.

/** What a field's failed check says, or "" when it passes. */
export function validationText(field: HTMLInputElement | HTMLSelectElement | HTMLTextAreaElement): string {
  const state = field.validity;
  if (state.valid) return '';
  const pin = field.classList.contains('pin-input');
  const kind = field instanceof HTMLInputElement ? field.type : '';
  const date = kind === 'date' || kind === 'month';
  if (state.badInput) return date ? 'Completá la fecha entera: día, mes y año.' : 'Escribí solo números.';
  if (state.valueMissing) {
    if (pin) return 'Poné los 4 números del PIN.';
    if (field instanceof HTMLSelectElement) return 'Elegí una opción.';
    return date ? 'Elegí una fecha.' : 'Completá este dato.';
  }
  if (state.patternMismatch) return pin ? 'El PIN son 4 números.' : 'Revisá lo que escribiste acá.';
  if (state.typeMismatch) return kind === 'email' ? 'Escribí un correo como nombre@dominio.com.' : 'Revisá lo que escribiste acá.';
  if (state.tooShort && field instanceof HTMLInputElement) return `Escribí al menos ${field.minLength} caracteres.`;
  if (state.tooLong && field instanceof HTMLInputElement) return `Escribí como mucho ${field.maxLength} caracteres.`;
  if (field instanceof HTMLInputElement) {
    if (state.rangeUnderflow) return date ? 'Esa fecha es anterior a la permitida.' : `Tiene que ser ${field.min} o más.`;
    if (state.rangeOverflow) return date ? 'Esa fecha es posterior a la permitida.' : `Tiene que ser ${field.max} o menos.`;
    if (state.stepMismatch) return 'Escribí un número entero.';
  }
  return 'Revisá lo que escribiste acá.';
}

type Checked = HTMLInputElement | HTMLSelectElement | HTMLTextAreaElement;

function isChecked(target: EventTarget | null): target is Checked {
  return target instanceof HTMLInputElement || target instanceof HTMLSelectElement || target instanceof HTMLTextAreaElement;
}

// The browser's own verdict first (custom validity cleared), then ours in its place.
function refresh(field: Checked) {
  field.setCustomValidity('');
  field.setCustomValidity(validationText(field));
}

/** Installs our words on every field of `root`'s document; answers the uninstaller. */
export function installOwnValidation(root: Document = document): () => void {
  const onInvalid = (event: Event) => {
    if (isChecked(event.target)) refresh(event.target);
  };
  const onEdit = (event: Event) => {
    if (isChecked(event.target)) refresh(event.target);
  };
  root.addEventListener('invalid', onInvalid, true);
  root.addEventListener('input', onEdit, true);
  root.addEventListener('change', onEdit, true);
  return () => {
    root.removeEventListener('invalid', onInvalid, true);
    root.removeEventListener('input', onEdit, true);
    root.removeEventListener('change', onEdit, true);
  };
}
