// "Avisos": the notice that fits the selected appointment now (confirmation, reminder or
// cancellation, chosen and written by the core) offered as a mail, WhatsApp or SMS message that
// opens outside the program, ready to send. The patient's e-mail is followed live, and the notice
// is asked for again at every tick of the agenda's clock, so the choice follows the time. A notice
// is recorded as sent once the system says it opened; one that did not open says so and marks
// nothing. While one is on its way the buttons wait, so a press makes one mark. The marks of
// those already sent are listed under the buttons, each with "Quitar marca" for whoever may take
// it back. Why a phone has no WhatsApp or SMS (a landline, a number that does not exist, no
// consent to reminders) is said under the buttons.

import { useEffect, useState } from 'preact/hooks';

import { errorText } from '../ui/errorText';
import { ReasonButton } from '../ui/ReasonButton';
import { hostCall, liveDocument } from '../store';
import type { NoticeText } from './contract.gen';
import { useNow } from './agendaClock';
import { NoticeMarks } from './NoticeMarks';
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
    appointment.noticesSent ?? [],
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

  const [sending, setSending] = useState(false);
  const [failure, setFailure] = useState('');
  useEffect(() => setFailure(''), [appointment.id]);

  const current = loaded?.subject === subject ? loaded : null;
  const links = current?.notice?.links ?? {};
  const kind = current?.notice?.kind;
  const send = async (channel: NoticeChannel) => {
    if (!kind || sending) return;
    setSending(true);
    setFailure('');
    try {
      await sendNotice(appointment.id, kind, { channel });
    } catch (problem) {
      setFailure(errorText(problem));
    } finally {
      setSending(false);
    }
  };
  const linkButton = (label: string, channel: NoticeChannel, url: string | undefined, why: string) => (
    <ReasonButton blocked={sending ? 'Abriendo el aviso…' : url ? null : why} onClick={() => url && void send(channel)}>
      {label}
    </ReasonButton>
  );
  const waiting = current === null ? 'Preparando el aviso…' : '';
  const notes = current?.notice?.notes ?? [];
  const sent = current?.notice?.sent ?? [];

  return (
    <div class="notices" data-tour="avisos" data-notice={current?.notice?.kind}>
      <h3>Avisos</h3>
      {current?.notice?.closed && (
        <p class="closed-band small" role="note">
          Día cerrado ({current.notice.closed}): avisale que su turno se cancela.
        </p>
      )}
      {(phone || email) && (
        <div class="actions notice-links">
          {email && linkButton('✉️ Mail', 'MAIL', links.mail, waiting)}
          {/* a channel the phone cannot take is left out; the note under the buttons says why */}
          {phone && (waiting || links.whatsapp) && linkButton('💬 Avisar por WhatsApp', 'WHATSAPP', links.whatsapp, waiting)}
          {phone && (waiting || links.sms) && linkButton('📱 SMS', 'SMS', links.sms, waiting)}
        </div>
      )}
      {notes.map((note) => (
        <p key={note} class="muted small phone-note">
          {note}
        </p>
      ))}
      {failure && (
        <p class="error small notice-failure" role="alert">
          {failure}
        </p>
      )}
      <NoticeMarks appointmentId={appointment.id} marks={sent} onMarks={() => undefined} />
      {current?.error && <p class="error small">{current.error}</p>}
      <p class="muted small">WhatsApp y mail se abren con el mensaje ya escrito: solo tocás Enviar. Sin costo.</p>
    </div>
  );
}
