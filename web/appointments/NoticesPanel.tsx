// "Avisos": the notice that fits the selected appointment now (confirmation, reminder or
// cancellation, chosen and written by the core) offered as a mail, WhatsApp or SMS message that
// opens outside the program, ready to send. The patient's e-mail is followed live, and the notice
// is asked for again at every tick of the agenda's clock, so the choice follows the time. A notice
// opened here is recorded as sent, and the marks of those already sent are listed under the
// buttons.

import { useEffect, useState } from 'preact/hooks';

import { errorText } from '../ui/errorText';
import { showToast } from '../ui/toast';
import { hostCall, liveDocument, type NoticeText } from '../store';
import { useNow } from './agendaClock';
import { sendNotice, type NoticeChannel } from './noticeSending';
import {
  millisOf,
  PATIENTS,
  specialtiesOf,
  textOf,
  type Appointment,
  type Patient,
  type Practice,
  type Professional,
} from './records';

interface NoticesPanelProps {
  appointment: Appointment;
  practice: Practice | null;
  professional: Professional | undefined;
}

interface LoadedNotice {
  /** What the notice was asked for: the appointment as it stood (its status among the rest). */
  subject: string;
  notice: NoticeText | null;
  error: string;
}

export function NoticesPanel({ appointment, practice, professional }: NoticesPanelProps) {
  const now = useNow();
  const dni = textOf(appointment.patientDni);
  const patient = liveDocument<Patient>(dni ? `${PATIENTS}/${dni}` : null);
  const email = textOf(patient?.email);
  const phone = textOf(appointment.patientPhone);
  const [loaded, setLoaded] = useState<LoadedNotice | null>(null);

  // Everything the notice is made of: a change of any of them asks the core again. Until the
  // answer for the appointment as it is now arrives, the links stay off: a link of the notice
  // before a status change would send the wrong message. The clock's tick asks again too, but
  // keeps the links it has meanwhile.
  const subject = JSON.stringify([
    appointment.id,
    appointment.status,
    millisOf(appointment.startsAt),
    appointment.patientName,
    appointment.professionalName,
    appointment.typeName,
    phone,
    email,
    practice?.name,
    practice?.address,
    practice?.mapsUrl,
    practice?.phone,
    professional ? specialtiesOf(professional)[0] : null,
    appointment.noticesSent?.length ?? 0,
  ]);
  useEffect(() => {
    let alive = true;
    const asked = subject;
    hostCall('appointmentNotice', { appointmentId: appointment.id })
      .then((notice) => alive && setLoaded({ subject: asked, notice, error: '' }))
      .catch((failure: unknown) => alive && setLoaded({ subject: asked, notice: null, error: errorText(failure) }));
    return () => {
      alive = false;
    };
  }, [subject, now]);

  const current = loaded?.subject === subject ? loaded : null;
  const links = current?.notice?.links ?? {};
  const kind = current?.notice?.kind;
  const send = (channel: NoticeChannel, url: string) => {
    if (!kind) return;
    sendNotice(appointment.id, kind, { channel, url }).catch((failure: unknown) => showToast(errorText(failure)));
  };
  const linkButton = (label: string, channel: NoticeChannel, url: string | undefined) => (
    <button type="button" disabled={!url} onClick={() => url && send(channel, url)}>
      {label}
    </button>
  );
  const sent = current?.notice?.sent ?? [];

  return (
    <div class="notices" data-tour="avisos" data-notice={current?.notice?.kind}>
      <h3>Avisos</h3>
      {(phone || email) && (
        <div class="actions notice-links">
          {email && linkButton('✉️ Mail', 'MAIL', links.mail)}
          {phone && linkButton('💬 Avisar por WhatsApp', 'WHATSAPP', links.whatsapp)}
          {phone && linkButton('📱 SMS', 'SMS', links.sms)}
        </div>
      )}
      {sent.length > 0 && (
        <ul class="notice-marks">
          {sent.map((mark, index) => (
            <li key={index}>{mark.label}</li>
          ))}
        </ul>
      )}
      {current?.error && <p class="error small">{current.error}</p>}
      <p class="muted small">WhatsApp y mail se abren con el mensaje ya escrito: solo tocás Enviar. Sin costo.</p>
    </div>
  );
}
