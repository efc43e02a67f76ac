// How the this-computer screen names and shows the database's copies.

/** "Quelvo-copia-2026-03-07.db", with today's date in UTC. */
export function suggestedCopyName(now: Date): string {
  const year = String(now.getUTCFullYear()).padStart(4, '0');
  const month = String(now.getUTCMonth() + 1).padStart(2, '0');
  const day = String(now.getUTCDate()).padStart(2, '0');
  return `Quelvo-copia-${year}-${month}-${day}.db`;
}

export const COPY_FILTER = { name: 'Copia de Quelvo', extensions: ['db'] };

const MB = 1048576;

/** "1.5 MB" above 1048576 bytes, otherwise whole kilobytes, at least 1: "1024 KB", "1 KB". */
export function formatSize(bytes: number): string {
  if (bytes > MB) return `${(bytes / MB).toFixed(1)} MB`;
  return `${Math.max(1, Math.round(bytes / 1024))} KB`;
}

const COPY_TIME = new Intl.DateTimeFormat('es-AR', {
  day: '2-digit',
  month: '2-digit',
  year: 'numeric',
  hour: '2-digit',
  minute: '2-digit',
  hourCycle: 'h23',
});

/** A copy's last-write time (Unix seconds) in this computer's zone: "07/03/2026, 14:05". */
export function formatCopyTime(modifiedSeconds: number): string {
  return COPY_TIME.format(new Date(modifiedSeconds * 1000));
}

/** The path of `name` inside `folder`, with the folder's own separator: a backslash only for a
 *  Windows path (a drive letter or a network share), a slash otherwise. */
export function pathInFolder(folder: string, name: string): string {
  const separator = /^([A-Za-z]:\\|\\\\)/.test(folder) ? '\\' : '/';
  return folder.endsWith(separator) ? folder + name : folder + separator + name;
}
