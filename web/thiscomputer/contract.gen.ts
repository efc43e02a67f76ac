// Written by web/make_contract.mjs from `quelvo --list-commands --json`: do not edit. Change the
// core's command table (src/core/app/*_commands.cc) and run `node web/make_contract.mjs`.
// The commands thiscomputer/ serves and the records only they carry.
import type { DbServer } from '../store';

declare module '../store/commands' {
  interface Commands {
    app_version: {
      access: 'anyone';
      args: NoArgs;
      result: string;
    };
    db_backup: {
      access: 'admin';
      args: { dest: string };
      result: null;
    };
    db_info: {
      access: 'anyone';
      args: NoArgs;
      result: DbInfo;
    };
    db_restore: {
      access: 'admin';
      args: { src?: string | null; copy?: string | null };
      result: null;
    };
    db_server_accept: {
      access: 'anyone';
      args: { fingerprint: string };
      result: null;
    };
    db_server_change_certificate: {
      access: 'anyone';
      args: NoArgs;
      result: null;
    };
    db_server_connect: {
      access: 'admin';
      args: {
        host: string;
        port: number;
        database: string;
        user: string;
        password: string;
        fingerprint?: string | null;
      };
      result: null;
    };
    db_server_move: {
      access: 'admin';
      args: {
        host: string;
        port: number;
        database: string;
        user: string;
        password: string;
        fingerprint?: string | null;
      };
      result: { summary: string };
    };
    db_server_shown: {
      access: 'anyone';
      args: NoArgs;
      result: ServerShown;
    };
    db_server_test: {
      access: 'admin';
      args: {
        host: string;
        port: number;
        database: string;
        user: string;
        password: string;
        fingerprint?: string | null;
      };
      result: { empty: boolean; fingerprint: string };
    };
    dialog_open: {
      access: 'member';
      args: { filter: FileFilter };
      result: string | null;
    };
    dialog_save: {
      access: 'member';
      args: { suggestedName: string; filter: FileFilter };
      result: string | null;
    };
    open_call_screen: {
      access: 'member';
      args: NoArgs;
      result: null;
    };
    open_external: {
      access: 'anyone';
      args: {
        url?: string | null;
        appointmentId?: string | null;
        channel?: string | null;
        map?: { address: string; mapsUrl: string } | null;
      };
      result: null;
    };
    relaunch: {
      access: 'anyone';
      args: NoArgs;
      result: null;
    };
    reveal_in_folder: {
      access: 'member';
      args: { path: string };
      result: null;
    };
    update_check: {
      access: 'anyone';
      args: NoArgs;
      result: UpdateOffer | null;
    };
    update_install: {
      access: 'anyone';
      args: { version: string };
      result: null;
    };
  }
}

export interface DbInfo {
  path: string;
  dir: string;
  size: number;
  backupsDir: string;
  backups: BackupEntry[];
  server: DbServer | null;
}

export interface BackupEntry {
  name: string;
  size: number;
  modified: number;
}

export interface ServerShown {
  host: string;
  port: number;
  database: string;
  fingerprint: string;
}

export interface FileFilter {
  name: string;
  extensions: string[];
}

export interface UpdateOffer {
  version: string;
  notes?: string;
}
