// "Consultorio y avisos" as the screen reads the practice document: the form it fills once, and
// the note under "Trabajo solo, sin secretaría". The checks and what a save writes (with the
// defaults of the notice settings the screen has no controls for) are the core's.

import { isPlainMap, type DocumentData } from '../store';
import type { PracticeSettingsForm } from './contract.gen';
import { textOf } from '../store';

/** The form from the practice document; its `settings` map travels along as it was read. */
export function settingsFormFrom(practice: DocumentData): PracticeSettingsForm {
  const settings = isPlainMap(practice.settings) ? practice.settings : null;
  return {
    name: textOf(practice.name),
    address: textOf(practice.address),
    mapsUrl: textOf(practice.mapsUrl),
    phone: textOf(practice.phone),
    email: textOf(practice.email),
    soloProfesional: settings?.soloProfesional === true,
    confirmationHours: confirmationHoursText(settings?.confirmationHoursBefore),
    settingsAsRead: settings,
  };
}

/** The minutes without use before a session closes, as the field shows them: the practice's own,
 *  or the 30 the core takes when it has none. */
export function idleMinutesText(practice: DocumentData): string {
  const settings = isPlainMap(practice.settings) ? practice.settings : null;
  const minutes = settings?.idleSignOutMinutes;
  return typeof minutes === 'number' && Number.isFinite(minutes) ? String(minutes) : '30';
}

/** What the field holds, for the core to check: a blank or a text that is no number goes as 0,
 *  which the core refuses in words, rather than keeping the old time silently. */
export function idleMinutesTyped(text: string): number {
  const typed = text.trim();
  const minutes = /^\d+([.,]\d+)?$/.test(typed) ? Number(typed.replace(',', '.')) : Number.NaN;
  return Number.isFinite(minutes) ? minutes : 0;
}

/** The bold sentence after the explanation of working alone, when one fits. */
export function soloNote(workingAlone: boolean, activeProfessionals: number): string | null {
  if (!workingAlone && activeProfessionals === 1) {
    return ' Tenés un solo profesional activo: este modo te simplifica la pantalla.';
  }
  if (workingAlone && activeProfessionals > 1) {
    return ` Ojo: hay ${activeProfessionals} profesionales activos y se va a ver una sola agenda.`;
  }
  return null;
}

/** "Pedir confirmación hasta … horas antes" as the field shows it: blank when not asked for. */
export function confirmationHoursText(stored: unknown): string {
  return typeof stored === 'number' && Number.isFinite(stored) && stored > 0 ? String(stored) : '';
}
