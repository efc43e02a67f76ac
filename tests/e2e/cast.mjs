// The people the end-to-end tests sign in as, the same in every test: the practice's owner, the
// front desk and a professional linked to the record "gomez". A test that needs someone else
// (a locked-out or unlinked person) names them itself.

export const OWNER = { name: 'Marta Díaz', pin: '1111' };
export const DESK = { name: 'Sofía Ruiz', pin: '2222', role: 'SECRETARIA' };
export const DOCTOR = { name: 'Laura Gómez', pin: '3333', role: 'MEDICO', professionalId: 'gomez' };
