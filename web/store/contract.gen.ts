// Written by web/make_contract.mjs from `quelvo --list-commands --json`: do not edit. Change the
// core's command table (src/core/app/*_commands.cc) and run `node web/make_contract.mjs`.
// The bridge's commands and the records that several folders carry.
import type { Timestamp } from './timestamp';
import type { DocumentData, StoreValue } from './values';

declare module './commands' {
  interface Commands {
    'store.get': {
      access: 'anyone';
      args: { path: string };
      result: DocSnapshotWire;
    };
    'store.query': {
      access: 'anyone';
      args: { spec: QuerySpec };
      result: QueryResultWire;
    };
    'store.unwatch': {
      access: 'anyone';
      args: { id: number };
      result: null;
    };
    'store.watch': {
      access: 'anyone';
      args: { id: number; target: WatchTarget };
      result: null;
    };
  }
}

/** An appointment a block or a closed day touches. */
export interface TouchedAppointment {
  id: string;
  startsAt: Timestamp;
  endsAt: Timestamp;
  localDate: string;
  time: string;
  /** "lun 2/3" */
  day: string;
  patientName: string;
  patientDni: string;
  patientPhone: string | null;
  professionalId: string;
  professionalName: string;
  typeId: string | null;
  status: string;
}

export interface CurrentUser {
  uid: string;
  email: string;
  displayName: string;
  claims: { orgId: string; role: Role; professionalId?: string };
}

export type Role = 'ADMIN' | 'SECRETARIA' | 'MEDICO';

/** The practice's server when its data are there; null on this computer's own file. */
export interface DbServer {
  host: string;
  port: number;
  database: string;
  connected: boolean;
}

export interface DocSnapshotWire {
  id: string;
  path: string;
  exists: boolean;
  data: DocumentData | null;
}

/** A query over the documents directly inside one collection (the host evaluates it). */
export interface QuerySpec {
  collection: string;
  filters: QueryFilter[];
  orders: QueryOrder[];
  limit?: number;
  limitToLast?: boolean;
}

export interface QueryFilter {
  field: string;
  op: WhereOp;
  value: StoreValue;
}

export type WhereOp =
  | '=='
  | '!='
  | '<'
  | '<='
  | '>'
  | '>='
  | 'array-contains'
  | 'array-contains-any'
  | 'in'
  | 'not-in';

export interface QueryOrder {
  field: string;
  dir: OrderDirection;
}

export type OrderDirection = 'asc' | 'desc';

export interface QueryResultWire {
  docs: DocSnapshotWire[];
}

export type WatchTarget = { path: string } | { spec: QuerySpec };
