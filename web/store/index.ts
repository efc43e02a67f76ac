// The page's access to the program: reads, live bindings and commands through the host.
export * from './commands';
export * from './contract.gen';
export { StoreError, toStoreError, type ErrorCode } from './errors';
export { hostCall, isInHost, onHostPush, type Pushes, type PushType } from './host';
export { followServerState, SERVER_STATE_EVERY_MS } from './serverState';
export { autoId } from './ids';
export { liveCollection, liveDocument, type LiveCollection, type LiveDocument, type Row } from './live';
export { fieldValue, isDocumentPath, joinPath, lastSegment, parentPath, pathSegments } from './paths';
export { dropReadsAhead, fetchDoc, fetchQuery, heardAhead, readAhead, watch, type ErrorCallback } from './reads';
export {
  collection,
  CollectionReference,
  db,
  DatabaseHandle,
  doc,
  DocumentReference,
  limit,
  orderBy,
  query,
  Query,
  where,
  type OrderDirection,
  type QueryClause,
  type QueryFilter,
  type QueryOrder,
  type QuerySpec,
  type WhereOp,
} from './refs';
export { DocSnapshot, QueryResult } from './snapshots';
export { Timestamp } from './timestamp';
export { isPlainMap, reviveTimestamps, textOf, type DocumentData, type StoreValue } from './values';
