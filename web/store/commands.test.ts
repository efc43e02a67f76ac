// The typed command table must name exactly the rows the executable's command table has.
import { execFileSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { resolve } from 'node:path';

import { describe, expect, test } from 'vitest';

import { commandNames } from './commands';

const quelvo = process.env.QUELVO_BIN ?? resolve(__dirname, '../../build/src/host/quelvo');

describe('the command table', () => {
  test.skipIf(!existsSync(quelvo))(`matches ${quelvo} --list-commands`, () => {
    const listed = execFileSync(quelvo, ['--list-commands'], { encoding: 'utf8' })
      .split('\n')
      .filter(Boolean)
      .sort();
    expect([...commandNames]).toEqual(listed);
  });
});
