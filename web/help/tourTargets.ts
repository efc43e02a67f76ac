// How the tours find what they point at on the screens drawn by others: the appointment card
// worth opening, whether an appointment's detail is open, and the administration sub-tabs.

const CARD_PREFERENCE = ['EN_SALA', 'CONFIRMADO', 'RESERVADO'] as const;
const CANCELLED = ['CANCELADO_PACIENTE', 'CANCELADO_CONSULTORIO'] as const;

/**
 * The first card of a patient in the waiting room, else of a confirmed appointment, else of a
 * booked one, else any card that is not cancelled: the one whose detail says the most.
 */
export function appointmentCard(root: ParentNode = document): Element | null {
  for (const status of CARD_PREFERENCE) {
    const card = root.querySelector(`.appt.st-${status}`);
    if (card !== null) return card;
  }
  const live = CANCELLED.map((status) => `:not(.st-${status})`).join('');
  return root.querySelector(`.appt${live}`);
}

export function detailOpen(root: ParentNode = document): boolean {
  return root.querySelector('.detail') !== null;
}

/** Opens the card's detail the way a person would, by clicking it. */
export function openAppointmentCard(root: ParentNode = document): void {
  const card = appointmentCard(root);
  if (card instanceof HTMLElement) card.click();
}

/** Clicks the administration sub-tab whose label, trimmed, reads `label`. */
export function openAdminTab(label: string, root: ParentNode = document): void {
  const tab = [...root.querySelectorAll<HTMLElement>('.subtabs button')].find(
    (button) => button.textContent?.trim() === label,
  );
  tab?.click();
}
