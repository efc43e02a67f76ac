// Read results: a DocSnapshot of one document and a QueryResult of a query, built from the
// host's replies.
import type { DocSnapshotWire, QueryResultWire } from './contract.gen';
import { fieldValue } from './paths';
import { DocumentReference } from './refs';
import type { DocumentData, StoreValue } from './values';

export class DocSnapshot {
  readonly ref: DocumentReference;
  readonly exists: boolean;
  // The document's fields; undefined when it did not exist.
  readonly data: DocumentData | undefined;

  constructor(ref: DocumentReference, exists: boolean, data: DocumentData | undefined) {
    this.ref = ref;
    this.exists = exists;
    this.data = data;
  }

  static fromWire(wire: DocSnapshotWire): DocSnapshot {
    return new DocSnapshot(
      new DocumentReference(wire.path),
      wire.exists,
      wire.exists && wire.data ? wire.data : undefined,
    );
  }

  get id(): string {
    return this.ref.id;
  }

  get(fieldPath: string): StoreValue | undefined {
    return this.data ? fieldValue(this.data, fieldPath) : undefined;
  }
}

export class QueryResult {
  readonly docs: DocSnapshot[];

  constructor(docs: DocSnapshot[]) {
    this.docs = docs;
  }

  static fromWire(wire: QueryResultWire): QueryResult {
    return new QueryResult(wire.docs.map((doc) => DocSnapshot.fromWire(doc)));
  }

  get size(): number {
    return this.docs.length;
  }

  get empty(): boolean {
    return this.docs.length === 0;
  }

  forEach(visit: (doc: DocSnapshot) => void): void {
    this.docs.forEach((doc) => visit(doc));
  }
}
