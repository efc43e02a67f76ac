// Sending a patient notice by hand: the link opens outside the program (the WhatsApp chat, the
// SMS program or the mail program with the text written), and only once it has opened does the
// core record the mark. The notices panel and the afternoon round send the same way.

import { hostCall, type NoticeMark, type NoticeText } from '../store';

export type NoticeChannel = 'WHATSAPP' | 'SMS' | 'MAIL';

export interface NoticeButton {
  channel: NoticeChannel;
  label: string;
  url: string;
}

const BUTTONS: { channel: NoticeChannel; label: string; link: keyof NoticeText['links'] }[] = [
  { channel: 'WHATSAPP', label: '💬 Avisar por WhatsApp', link: 'whatsapp' },
  { channel: 'SMS', label: '📱 SMS', link: 'sms' },
  { channel: 'MAIL', label: '✉️ Mail', link: 'mail' },
];

/** The notice's buttons in the round's order (WhatsApp, SMS, Mail), only those with a link. */
export function noticeButtons(links: NoticeText['links']): NoticeButton[] {
  const buttons: NoticeButton[] = [];
  for (const { channel, label, link } of BUTTONS) {
    const url = links[link];
    if (url) buttons.push({ channel, label, url });
  }
  return buttons;
}

/** Opens the notice outside and records it; answers the appointment's marks. */
export async function sendNotice(
  appointmentId: string,
  kind: string,
  button: Pick<NoticeButton, 'channel' | 'url'>,
): Promise<NoticeMark[]> {
  await hostCall('open_external', { url: button.url });
  return hostCall('markNoticeSent', { appointmentId, kind, channel: button.channel });
}
