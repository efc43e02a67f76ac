// The support contact the page shows is the one the core agrees to open outside (signed out too:
// the error card and the suspended screen offer it).
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { expect, it } from 'vitest';

import { SUPPORT_MAIL_URL, SUPPORT_WHATSAPP_URL } from './support';

it('is the support contact the core opens', () => {
  const core = readFileSync(resolve(__dirname, '../../src/core/app/outside_links.h'), 'utf8');
  expect(core).toContain(`kSupportWhatsappUrl = "${SUPPORT_WHATSAPP_URL}"`);
  expect(core).toContain(`kSupportMailUrl = "${SUPPORT_MAIL_URL}"`);
});
