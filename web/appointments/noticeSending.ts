// Sending a patient notice by hand: the link opens outside the program (the WhatsApp chat, the
// SMS program or the mail program with the text written), and only once the system reports that
// it opened does the core record the mark. When nothing opened, no mark is written and the
// failure says so. The notices panel and the afternoon round send the same way.

import { errorText } from '../ui/errorText';
import { hostCall } from '../store';
import type { NoticeMark, NoticeText } from './contract.gen';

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

/** What a notice that did not open says: the system's reason, and that nothing was marked. */
export function notOpenedText(reason: string): string {
  return `${reason} No quedó marcado como enviado.`;
}

/**
 * Opens the notice outside and records it; answers the appointment's marks. The core builds the
 * link itself from the appointment and the channel. Rejects, with the words to show, when the
 * link did not open (nothing is marked then) or the mark failed.
 */
export async function sendNotice(
  appointmentId: string,
  kind: string,
  button: Pick<NoticeButton, 'channel'>,
): Promise<NoticeMark[]> {
  try {
    await hostCall('open_external', { appointmentId, channel: button.channel });
  } catch (failure) {
    throw new Error(notOpenedText(errorText(failure)));
  }
  return hostCall('markNoticeSent', { appointmentId, kind, channel: button.channel });
}

/** "Quitar marca": answers the marks still standing. */
export function removeMark(appointmentId: string, mark: NoticeMark): Promise<NoticeMark[]> {
  return hostCall('removeNoticeMark', { appointmentId, markId: mark.id });
}
