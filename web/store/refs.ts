// References and query builders. A reference names a place in the store; making one reads
// nothing and writes nothing. Builders check the path's parity at once and throw a StoreError
// "invalid-argument" before anything reaches the host.
import { StoreError } from './errors';
import { autoId } from './ids';
import { joinPath, lastSegment, parentPath, pathSegments } from './paths';
import type { OrderDirection, QuerySpec, WhereOp } from './contract.gen';
import type { StoreValue } from './values';

// The query's parts as the core reads them (its command table declares them).
export type { OrderDirection, QueryFilter, QueryOrder, QuerySpec, WhereOp } from './contract.gen';

export type QueryClause =
  | { kind: 'where'; field: string; op: WhereOp; value: StoreValue }
  | { kind: 'orderBy'; field: string; dir: OrderDirection }
  | { kind: 'limit'; n: number };

// The root: builders that start from it start from the empty path.
export class DatabaseHandle {
  readonly type = 'database';
}

export const db = new DatabaseHandle();

export class CollectionReference {
  readonly type = 'collection';
  readonly path: string;

  constructor(path: string) {
    this.path = path;
  }

  get id(): string {
    return lastSegment(this.path);
  }

  // A collection is also the query of all its documents.
  get spec(): QuerySpec {
    return { collection: this.path, filters: [], orders: [] };
  }
}

export class DocumentReference {
  readonly type = 'document';
  readonly path: string;

  constructor(path: string) {
    this.path = path;
  }

  get id(): string {
    return lastSegment(this.path);
  }

  get parent(): CollectionReference {
    return new CollectionReference(parentPath(this.path));
  }
}

export class Query {
  readonly type = 'query';
  readonly spec: QuerySpec;

  constructor(spec: QuerySpec) {
    this.spec = spec;
  }
}

type Base = DatabaseHandle | CollectionReference | DocumentReference;

function basePath(base: Base): string {
  return base instanceof DatabaseHandle ? '' : base.path;
}

function invalid(message: string): StoreError {
  return new StoreError('invalid-argument', message);
}

// doc(collection) names a new document with a fresh id; doc(base, ...pieces) the document at
// the joined path, which must have an even, non-zero number of segments.
export function doc(base: CollectionReference): DocumentReference;
export function doc(base: Base, piece: string, ...more: string[]): DocumentReference;
export function doc(base: Base, ...pieces: string[]): DocumentReference {
  if (pieces.length === 0) {
    if (!(base instanceof CollectionReference)) {
      throw invalid('doc() sin ruta necesita una colección');
    }
    return new DocumentReference(joinPath(base.path, autoId()));
  }
  const path = joinPath(basePath(base), ...pieces);
  const count = pathSegments(path).length;
  if (count === 0 || count % 2 !== 0) throw invalid('Ruta de documento inválida: ' + path);
  return new DocumentReference(path);
}

export function collection(base: Base, piece: string, ...more: string[]): CollectionReference {
  const path = joinPath(basePath(base), piece, ...more);
  if (pathSegments(path).length % 2 === 0) throw invalid('Ruta de colección inválida: ' + path);
  return new CollectionReference(path);
}

// A new query: a copy of the given spec (its lists copied, never shared) with the clauses
// applied in order; a later limit replaces an earlier one.
export function query(base: Query | CollectionReference, ...clauses: QueryClause[]): Query {
  const spec: QuerySpec = {
    ...base.spec,
    filters: [...base.spec.filters],
    orders: [...base.spec.orders],
  };
  for (const clause of clauses) {
    switch (clause.kind) {
      case 'where':
        spec.filters.push({ field: clause.field, op: clause.op, value: clause.value });
        break;
      case 'orderBy':
        spec.orders.push({ field: clause.field, dir: clause.dir });
        break;
      case 'limit':
        spec.limit = clause.n;
        break;
    }
  }
  return new Query(spec);
}

export function where(field: string, op: WhereOp, value: StoreValue): QueryClause {
  return { kind: 'where', field, op, value };
}

export function orderBy(field: string, dir: OrderDirection = 'asc'): QueryClause {
  return { kind: 'orderBy', field, dir };
}

export function limit(n: number): QueryClause {
  return { kind: 'limit', n };
}
