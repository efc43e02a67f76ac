import { expect, test } from 'vitest';

import type { ActivityEntry } from './contract.gen';
import { Timestamp } from '../store/timestamp';
import { actionLabel, checkText, entryDetails, entrySubject, entryTime } from './activityLog';
import { lockLeftText, lockState, lockWaitText } from './users';

const entry = (action: string, details: ActivityEntry['details']): ActivityEntry => ({
  n: 1,
  at: Timestamp.fromMillis(1772900000000),
  memberId: 'u-ana',
  memberName: 'Ana Sec',
  action,
  record: '',
  patient: '',
  details,
});

test('an entry reads as what was done, when, and what changed', () => {
  expect(entryTime(entry('signIn.ok', {}))).toBe('07/03/2026 13:13');
  expect(actionLabel('appointment.move')).toBe('Reprogramó un turno');
  expect(actionLabel('algo.nuevo')).toBe('algo.nuevo');
  const cases: [string, ActivityEntry['details'], string][] = [
    ['patient.update', { before: { lastName: 'Pérez', email: null }, after: { lastName: 'Pérez Gil', email: 'a@b.ar' } },
      'apellido: Pérez → Pérez Gil; email: — → a@b.ar'],
    ['member.role', { before: { role: 'SECRETARIA' }, after: { role: 'ADMIN' } }, 'rol: SECRETARIA → ADMIN'],
    ['signIn.locked', { lock: 2, seconds: 120 }, 'por 2 minutos'],
    ['signIn.locked', { lock: 4, seconds: 3600 }, 'por 1 hora'],
    ['signIn.wrongPin', { wrongPins: 3 }, '3 de 5 seguidos'],
    ['calendar.close', { date: '2026-07-10', name: 'Puente' }, '10/07/2026 · Puente'],
    ['data.copy', { file: '/media/pen/copia.db' }, '/media/pen/copia.db'],
    ['signIn.ok', {}, ''],
  ];
  for (const [action, details, line] of cases) expect(entryDetails(entry(action, details)), action).toBe(line);
});

test('an entry is about its patient, or the person a change was about', () => {
  const names = new Map([['u-beto', 'Beto Gil']]);
  expect(entrySubject({ ...entry('patient.view', {}), patient: '30111222' }, names)).toBe('DNI 30111222');
  expect(entrySubject({ ...entry('member.role', {}), record: 'orgs/local/members/u-beto' }, names)).toBe('Beto Gil');
  expect(entrySubject({ ...entry('member.role', {}), record: 'orgs/local/members/u-x' }, names)).toBe('u-x');
  expect(entrySubject({ ...entry('signIn.ok', {}), record: 'orgs/local/members/u-ana' }, names)).toBe('');
});

test('the check says the record is whole, or where it was altered', () => {
  expect(checkText({ ok: true, entries: 1 })).toBe(
    'El registro está completo: 1 anotación, ninguna cambiada, quitada ni fuera de orden.',
  );
  expect(checkText({ ok: false, entries: 9, brokenAt: 4 })).toContain('la anotación 4 no es como se escribió');
});

test('a lock reads as the time it still runs', () => {
  expect(lockLeftText(1)).toBe('queda 1 segundo');
  expect(lockLeftText(30)).toBe('quedan 30 segundos');
  expect(lockLeftText(61)).toBe('quedan 2 minutos');
  expect(lockLeftText(3599)).toBe('quedan 60 minutos');
  expect(lockLeftText(3600)).toBe('queda 1 hora');
  expect(lockWaitText(1)).toBe('1 segundo');
  expect(lockWaitText(59)).toBe('59 segundos');
  expect(lockWaitText(60)).toBe('1 minuto');
  expect(lockWaitText(119)).toBe('2 minutos');
  expect(lockWaitText(3600)).toBe('1 hora');
  expect(lockState({ secondsLeft: 0, wrongPins: 1 })).toBe('1 PIN incorrecto');
  expect(lockState({ secondsLeft: 0, wrongPins: 0 })).toBeNull();
  expect(lockState(undefined)).toBeNull();
});
