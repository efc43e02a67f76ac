import { describe, expect, test } from 'vitest';

import { formatCopyTime, formatSize, pathInFolder, suggestedCopyName } from './copies';

describe('copies', () => {
  test.each([
    [1572864, '1.5 MB'],
    [1048577, '1.0 MB'],
    [1048576, '1024 KB'],
    [300, '1 KB'],
    [0, '1 KB'],
    [1536, '2 KB'],
    [52428800, '50.0 MB'],
  ])('%i bytes read %s', (bytes, text) => {
    expect(formatSize(bytes)).toBe(text);
  });

  test('the suggested name uses the date in UTC', () => {
    // 23:30 in Buenos Aires on the 6th is already the 7th in UTC
    expect(suggestedCopyName(new Date('2026-03-07T02:30:00Z'))).toBe('Quelvo-copia-2026-03-07.db');
    expect(suggestedCopyName(new Date('2026-12-31T23:59:59Z'))).toBe('Quelvo-copia-2026-12-31.db');
  });

  test('a copy time reads day, month, year, hour and minute in es-AR', () => {
    const local = new Date(2026, 2, 7, 14, 5);
    expect(formatCopyTime(local.getTime() / 1000)).toBe('07/03/2026, 14:05');
    expect(formatCopyTime(new Date(2026, 0, 2, 0, 9).getTime() / 1000)).toBe('02/01/2026, 00:09');
  });

  test.each([
    ['/home/ana/.local/share/com.quelvo.desktop/copias', '/home/ana/.local/share/com.quelvo.desktop/copias/quelvo-2026-03-07.db'],
    ['/datos/copias/', '/datos/copias/quelvo-2026-03-07.db'],
    ['C:\\Users\\Ana\\AppData\\Roaming\\com.quelvo.desktop\\copias', 'C:\\Users\\Ana\\AppData\\Roaming\\com.quelvo.desktop\\copias\\quelvo-2026-03-07.db'],
    ['\\\\servidor\\datos\\copias', '\\\\servidor\\datos\\copias\\quelvo-2026-03-07.db'],
    ['/home/ana/mis\\cosas/copias', '/home/ana/mis\\cosas/copias/quelvo-2026-03-07.db'],
  ])('a copy in %s', (folder, path) => {
    expect(pathInFolder(folder, 'quelvo-2026-03-07.db')).toBe(path);
  });
});
