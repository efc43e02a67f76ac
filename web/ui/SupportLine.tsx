// The support contact as a line of two links: a WhatsApp chat and an e-mail.

import { SUPPORT_EMAIL, SUPPORT_MAIL_URL, SUPPORT_PHONE_DISPLAY, SUPPORT_WHATSAPP_URL } from './support';

export function SupportLine() {
  return (
    <>
      WhatsApp <a href={SUPPORT_WHATSAPP_URL}>{SUPPORT_PHONE_DISPLAY}</a> o{' '}
      <a href={SUPPORT_MAIL_URL}>{SUPPORT_EMAIL}</a>
    </>
  );
}
