import { describe, expect, it } from 'vitest';

import { idleMinutesText, idleMinutesTyped, settingsFormFrom, soloNote } from './practiceSettings';

describe('the practice settings form', () => {
  it('is filled from the document, its settings carried as read', () => {
    const settings = { reminderHoursBefore: 24, notify: { emailConfirmation: false }, soloProfesional: true };
    expect(settingsFormFrom({ name: 'Centro', phone: '11', email: 'a@b.ar', settings })).toEqual({
      name: 'Centro',
      address: '',
      mapsUrl: '',
      phone: '11',
      email: 'a@b.ar',
      soloProfesional: true,
      confirmationHours: '',
      settingsAsRead: settings,
    });
  });

  it('shows the confirmation point stored, blank when not asked for', () => {
    expect(settingsFormFrom({ settings: { confirmationHoursBefore: 72 } }).confirmationHours).toBe('72');
    expect(settingsFormFrom({ settings: { confirmationHoursBefore: 0 } }).confirmationHours).toBe('');
    expect(settingsFormFrom({ settings: { confirmationHoursBefore: '72' } }).confirmationHours).toBe('');
  });

  it('works alone only when the document says true', () => {
    expect(settingsFormFrom({ name: 'X' })).toMatchObject({ soloProfesional: false, settingsAsRead: null });
    expect(settingsFormFrom({ settings: { soloProfesional: 'true' } }).soloProfesional).toBe(false);
  });

  it.each([
    [false, 1, ' Tenés un solo profesional activo: este modo te simplifica la pantalla.'],
    [false, 0, null],
    [false, 3, null],
    [true, 1, null],
    [true, 3, ' Ojo: hay 3 profesionales activos y se va a ver una sola agenda.'],
  ])('working alone %s with %i active professionals: %s', (alone, count, note) => {
    expect(soloNote(alone, count)).toBe(note);
  });

  it('shows the session time stored, or 30', () => {
    expect(idleMinutesText({ settings: { idleSignOutMinutes: 10 } })).toBe('10');
    expect(idleMinutesText({ settings: {} })).toBe('30');
    expect(idleMinutesText({ settings: { idleSignOutMinutes: '10' } })).toBe('30');
    expect(idleMinutesText({})).toBe('30');
  });

  it.each([
    ['45', 45],
    [' 5 ', 5],
    ['2,5', 2.5],
    ['', 0],
    ['diez', 0],
    ['-3', 0],
  ])('reads the typed session time %j as %d', (typed, minutes) => {
    expect(idleMinutesTyped(typed)).toBe(minutes);
  });
});
