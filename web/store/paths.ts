// Paths: "/"-separated segments, an even count naming a document and an odd count a
// collection; field paths: "."-separated names inside a document.
import { isPlainMap, type DocumentData, type StoreValue } from './values';

export function pathSegments(path: string): string[] {
  return path.split('/').filter((segment) => segment !== '');
}

export function joinPath(...pieces: string[]): string {
  return pieces.flatMap(pathSegments).join('/');
}

export function isDocumentPath(path: string): boolean {
  return pathSegments(path).length % 2 === 0;
}

export function parentPath(path: string): string {
  return pathSegments(path).slice(0, -1).join('/');
}

export function lastSegment(path: string): string {
  const segments = pathSegments(path);
  return segments[segments.length - 1] ?? '';
}

// The value at a dotted field path; undefined when a step is missing or not a map. A field
// holding null gives null.
export function fieldValue(document: DocumentData, fieldPath: string): StoreValue | undefined {
  let current: StoreValue | undefined = document;
  for (const name of fieldPath.split('.')) {
    if (!isPlainMap(current) || !Object.prototype.hasOwnProperty.call(current, name)) {
      return undefined;
    }
    current = current[name];
  }
  return current;
}
