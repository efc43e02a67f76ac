// The bridge's typed commands. Who may call each command, its arguments and its result come from
// the core's command table: each interface folder's contract.gen.ts, written by make_contract.mjs
// from `quelvo --list-commands --json`, adds the commands it serves to `Commands` and declares
// beside them the records only those commands carry (records several folders carry are in
// ./contract.gen.ts). `hostCall` takes its types from here, so a call cannot drift from what the
// core checks and answers. To add a command: add its row to the core's table and run
// `node web/make_contract.mjs`.

export type CommandAccess = 'anyone' | 'member' | 'admin';

// The arguments of a command that takes none.
export type NoArgs = Record<string, never>;

// One command as the folders' contract.gen.ts declare it.
export interface Command {
  access: CommandAccess;
  args: object;
  result: unknown;
}

// Every command, by name: filled by the folders' contract.gen.ts.
// eslint-disable-next-line @typescript-eslint/no-empty-object-type
export interface Commands {}

export type CommandName = keyof Commands;

export type ArgsOf<N extends CommandName> = Commands[N] extends { args: infer A } ? A : never;
export type ResultOf<N extends CommandName> = Commands[N] extends { result: infer R } ? R : never;

// The arguments parameter: optional for commands that require none.
export type ArgsParam<N extends CommandName> = NoArgs extends ArgsOf<N>
  ? [args?: ArgsOf<N>]
  : [args: ArgsOf<N>];
