// The page's command table must be the executable's, row by row: the same names, the same
// access, and the same arguments with the same kinds and the same optional ones.
import { execFileSync } from 'node:child_process';
import { existsSync, readdirSync, readFileSync } from 'node:fs';
import { resolve } from 'node:path';

import { describe, expect, test } from 'vitest';

import { commandNames, describeRow } from './commands';

const quelvo = process.env.QUELVO_BIN ?? resolve(__dirname, '../../build/src/host/quelvo');

// "name access a:kind b:kind?" with the arguments in name order, so only their set counts.
function normalized(line: string): string {
  const [name, access, ...args] = line.trim().split(/\s+/);
  return [name, access, ...args.sort()].join(' ');
}

describe('the command table', () => {
  test.skipIf(!existsSync(quelvo))(`matches ${quelvo} --list-commands`, () => {
    const listed = execFileSync(quelvo, ['--list-commands'], { encoding: 'utf8' })
      .split('\n')
      .filter(Boolean)
      .map(normalized)
      .sort();
    const declared = commandNames.map((name) => normalized(describeRow(name))).sort();
    expect(declared).toEqual(listed);
  });

  test('describes a row the way the host lists it', () => {
    expect(normalized(describeRow('cancelAppointment'))).toBe(
      'cancelAppointment member appointmentId:text byPatient:boolean? reason:text?',
    );
    expect(describeRow('app_version')).toBe('app_version anyone');
  });

  test('the bridge client imports nothing from the screens', () => {
    for (const file of readdirSync(__dirname).filter((name) => /\.tsx?$/.test(name))) {
      const source = readFileSync(resolve(__dirname, file), 'utf8');
      expect(source, file).not.toMatch(/from '\.\.\//);
    }
  });
});
