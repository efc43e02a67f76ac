// The page's typed contract must be the core's table: the folders' contract.gen.ts are what
// make_contract.mjs writes from the built program's `--list-commands --json`, and the generator
// writes each command, argument and record the way the core describes it.
import { spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';

import { afterAll, describe, expect, test } from 'vitest';

const makeContract = resolve(__dirname, '../make_contract.mjs');
// scripts/test.sh names the program; without it, the one a build leaves.
const named = process.env.QUELVO_BIN;
const program = named ?? resolve(__dirname, '../../build/src/host/quelvo_contract');
const built = existsSync(program);
if (!built && !named) {
  console.warn(`No está ${program} (bash scripts/build.sh): no se compara el contrato con el núcleo.`);
}

function run(...args: string[]) {
  const { status, stderr } = spawnSync(process.execPath, [makeContract, ...args], { encoding: 'utf8' });
  return { status, stderr };
}

describe("the page's contract", () => {
  test.skipIf(!built && !named)(`is what ${program} --list-commands --json gives`, () => {
    // Under scripts/test.sh a missing program is a failure, not a skip.
    expect(built, `${program} no está`).toBe(true);
    expect(run('--check', '--bin', program)).toEqual({ status: 0, stderr: '' });
  });

  test('the bridge client imports nothing from the screens', () => {
    for (const file of readdirSync(__dirname).filter((name) => /\.tsx?$/.test(name))) {
      const source = readFileSync(resolve(__dirname, file), 'utf8');
      expect(source, file).not.toMatch(/from '\.\.\//);
    }
  });
});

describe('make_contract.mjs', () => {
  const dir = mkdtempSync(join(tmpdir(), 'contrato-'));
  afterAll(() => rmSync(dir, { recursive: true, force: true }));

  const text = { kind: 'text' };
  const ref = (name: string) => ({ kind: 'ref', name });
  // Two folders' commands carrying one record (the bridge's, then), one carrying its own.
  const contract = {
    commands: [
      {
        name: 'cancelAppointment',
        group: 'appointments',
        access: 'member',
        args: [
          { name: 'appointmentId', kind: 'text', required: true, type: text },
          { name: 'reason', kind: 'text', required: false, type: text },
          { name: 'byPatient', kind: 'boolean', required: false, type: { kind: 'boolean' } },
        ],
        result: { kind: 'list', item: ref('Touched') },
      },
      {
        name: 'app_version',
        group: 'platform',
        access: 'anyone',
        args: [],
        result: { kind: 'union', of: [ref('Offer'), { kind: 'null' }] },
      },
      { name: 'closeDay', group: 'holidays', access: 'admin', args: [], result: ref('Touched') },
    ],
    types: [
      {
        name: 'Touched',
        doc: 'An appointment a change touches.',
        type: {
          kind: 'record',
          fields: [
            { name: 'startsAt', type: { kind: 'timestamp' } },
            { name: 'note', type: text, optional: true, doc: 'Only when typed.' },
          ],
        },
      },
      {
        name: 'Offer',
        type: { kind: 'record', fields: [{ name: 'version', type: text }], rest: { kind: 'value' } },
      },
    ],
  };
  const json = join(dir, 'contrato.json');
  writeFileSync(json, JSON.stringify(contract));
  const out = join(dir, 'web');
  const written = run('--json', json, '--out', out);
  const file = (path: string) => readFileSync(join(out, path), 'utf8');

  test('writes each command into the folder that serves its subsystem', () => {
    expect(written).toEqual({ status: 0, stderr: '' });
    expect(file('appointments/contract.gen.ts')).toContain(
      [
        '    cancelAppointment: {',
        "      access: 'member';",
        '      args: { appointmentId: string; reason?: string | null; byPatient?: boolean | null };',
        '      result: Touched[];',
        '    };',
      ].join('\n'),
    );
    expect(file('thiscomputer/contract.gen.ts')).toContain('      args: NoArgs;\n      result: Offer | null;');
    // The bridge's record, imported from the bridge.
    expect(file('practice/contract.gen.ts')).toMatch(/^import type \{ Touched \} from '\.\.\/store';$/m);
  });

  test('declares a record once: beside its one folder, or in the bridge when several carry it', () => {
    expect(file('store/contract.gen.ts')).toContain(
      [
        '/** An appointment a change touches. */',
        'export interface Touched {',
        '  startsAt: Timestamp;',
        '  /** Only when typed. */',
        '  note?: string;',
        '}',
      ].join('\n'),
    );
    expect(file('thiscomputer/contract.gen.ts')).toContain(
      'export interface Offer {\n  version: string;\n  [field: string]: unknown;\n}',
    );
    expect(file('appointments/contract.gen.ts')).not.toContain('interface Touched');
  });

  test('--check names the file that differs and fails', () => {
    writeFileSync(join(out, 'practice/contract.gen.ts'), '// editado a mano\n');
    const checked = run('--check', '--json', json, '--out', out);
    expect(checked.status).toBe(1);
    expect(checked.stderr).toContain('web/practice/contract.gen.ts no es lo que da la tabla del núcleo');
    expect(run('--check', '--json', json, '--out', out).stderr).not.toContain('appointments');
  });
});
