// "Consultorio y avisos": the practice's data that patients see in every notice, a sample of the
// confirmation built from them as they are typed, and the way of working. The form is filled once,
// from the first reading of the practice document, and keeps what was typed after a save.

import { useEffect, useRef, useState } from 'preact/hooks';

import type { AdminScreenProps } from '../ui/adminScreen';
import { ErrorList } from '../ui/ErrorList';
import { errorText } from '../ui/errorText';
import { showToast } from '../ui/toast';
import { hostCall, liveCollection, liveDocument, where, type DocumentData } from '../store';
import type { PracticeSettingsForm } from './contract.gen';
import { messagesOf, practicePath, professionalsPath } from './catalog';
import { idleMinutesText, idleMinutesTyped, settingsFormFrom, soloNote } from './practiceSettings';

type TextField = 'name' | 'address' | 'mapsUrl' | 'phone' | 'email';

interface Sample {
  text: string;
  mapLink: string | null;
}

export function PracticeSettingsScreen({ orgId }: AdminScreenProps) {
  const practice = liveDocument<DocumentData>(practicePath(orgId));
  const active = liveCollection(professionalsPath(orgId), [where('active', '==', true)]);
  const [form, setForm] = useState<PracticeSettingsForm | null>(null);
  // As typed: the core refuses what is not a whole number of minutes from 1 to 480.
  const [idleMinutes, setIdleMinutes] = useState('');
  const [messages, setMessages] = useState<string[]>([]);
  const [saving, setSaving] = useState(false);
  const sample = useSampleNotice(form);
  // A refused save brings its messages and the button into view, however far down they are.
  const actions = useRef<HTMLDivElement>(null);
  useEffect(() => {
    if (messages.length > 0) actions.current?.scrollIntoView({ block: 'nearest' });
  }, [messages]);

  useEffect(() => {
    if (form === null && practice) {
      setForm(settingsFormFrom(practice));
      setIdleMinutes(idleMinutesText(practice));
    }
  }, [practice]);

  if (practice === null) return <p class="error">No se encontró el consultorio.</p>;
  if (practice === undefined || form === null) return <p class="muted">Cargando…</p>;

  const set = (changes: Partial<PracticeSettingsForm>) => setForm({ ...form, ...changes });
  const textField = (field: TextField) => ({
    value: form[field],
    onInput: (event: Event) => set({ [field]: (event.currentTarget as HTMLInputElement).value }),
  });

  const save = async (event: Event) => {
    event.preventDefault();
    if (saving) return;
    setSaving(true);
    try {
      const reply = await hostCall('savePracticeSettings', {
        form: { ...form, idleSignOutMinutes: idleMinutesTyped(idleMinutes) },
      });
      const problems = messagesOf(reply);
      setMessages(problems ?? []);
      if (!problems) showToast('Datos guardados.');
    } catch (failure) {
      setMessages([errorText(failure)]);
    } finally {
      setSaving(false);
    }
  };

  const note = soloNote(form.soloProfesional, active.data.length);
  return (
    <form class="stack admin-screen settings-screen" noValidate onSubmit={save}>
      <h2>Consultorio</h2>

      <section class="card stack">
        <h3>Datos que ven los pacientes</h3>
        <div class="form-row">
          <label class="field">
            <span class="field-label">Nombre</span>
            <input type="text" {...textField('name')} />
          </label>
          <label class="field">
            <span class="field-label">Teléfono</span>
            <input type="tel" placeholder="11 4567-8900" {...textField('phone')} />
          </label>
          <label class="field">
            <span class="field-label">Email de respuesta</span>
            {/* a text field: the browser's e-mail field would drop blanks before the core sees them */}
            <input
              type="text"
              inputMode="email"
              autoComplete="email"
              spellcheck={false}
              placeholder="turnos@tuconsultorio.com.ar"
              {...textField('email')}
            />
          </label>
        </div>
        <div class="form-row">
          <label class="field">
            <span class="field-label">Dirección</span>
            <input type="text" placeholder="Calle 123, Ciudad" {...textField('address')} />
          </label>
          <label class="field">
            <span class="field-label">Link de Google Maps (opcional)</span>
            <input type="text" inputMode="url" spellcheck={false} placeholder="https://maps.app.goo.gl/AbCd123" {...textField('mapsUrl')} />
          </label>
        </div>
        {sample?.mapLink && (
          <p class="muted small">
            Cómo llegar:{' '}
            <button
              type="button"
              class="link"
              onClick={() => openMap({ address: form.address, mapsUrl: form.mapsUrl })}
            >
              probar el link
            </button>
          </p>
        )}
      </section>

      <section class="card stack">
        <h3>Avisos al paciente</h3>
        <p class="muted small">
          Desde cada turno mandás la confirmación o el recordatorio por <b>WhatsApp</b> o por <b>mail</b> con un
          toque: el mensaje ya sale armado con el día, la hora, la dirección y cómo llegar. Se manda desde el
          WhatsApp o el correo de esta computadora, sin costo. Los avisos automáticos (sin tocar nada) llegan con el
          módulo en la nube.
        </p>
        <label class="field confirmation-hours">
          <span class="field-label">Pedir confirmación hasta … horas antes</span>
          <span class="hours-line">
            <input
              type="text"
              inputMode="numeric"
              class="hours-input"
              placeholder="0"
              maxLength={3}
              value={form.confirmationHours ?? ''}
              onInput={(event) => set({ confirmationHours: (event.currentTarget as HTMLInputElement).value })}
            />
            <span class="muted small">horas antes del turno (0 o vacío: no se pide)</span>
          </span>
        </label>
        <p class="muted small">
          Pasado ese momento, los turnos que el paciente todavía no confirmó se marcan «Sin confirmar» en la agenda y en
          los avisos, para llamarlo o darle el horario a alguien de la lista de espera. Nunca se cancela nada solo.
        </p>
        <details class="sample-notice">
          <summary>Ver ejemplo del mensaje</summary>
          <pre>{sample?.text ?? ''}</pre>
        </details>
      </section>

      <section class="card stack">
        <h3>Profesional independiente</h3>
        <label class="check">
          <input
            type="checkbox"
            checked={form.soloProfesional}
            onChange={(event) => set({ soloProfesional: (event.currentTarget as HTMLInputElement).checked })}
          />
          Trabajo solo, sin secretaría
        </label>
        <p class="muted small">
          La agenda muestra una sola columna, no hay que elegir profesional al dar turnos y el profesional, aunque
          entre con usuario de rol Profesional, maneja la sala de espera, carga pacientes y ve los avisos.
          {note && <b>{note}</b>}
        </p>
      </section>

      <section class="card stack">
        <h3>Sesiones</h3>
        <label class="check idle-minutes">
          Cerrar la sesión tras
          <input
            type="text"
            inputMode="numeric"
            size={4}
            aria-label="Minutos sin uso"
            value={idleMinutes}
            onInput={(event) => setIdleMinutes((event.currentTarget as HTMLInputElement).value)}
          />
          minutos sin uso
        </label>
        <p class="muted small">
          Si nadie toca una tecla ni hace clic en ese tiempo, Quelvo vuelve a la pantalla de ingreso, para que en
          una computadora compartida nadie siga con la sesión de otro. Lo que estaba escrito en una ventana abierta
          queda guardado hasta que vuelva a entrar la misma persona.
        </p>
      </section>

      <ErrorList errors={messages} />
      <div class="actions" ref={actions}>
        <button type="submit" class="primary" disabled={saving}>
          {saving ? 'Guardando…' : 'Guardar'}
        </button>
      </div>
    </form>
  );
}

// The core builds the map link of the address as typed (the one the sample shows) and the host
// opens it with the system's browser.
function openMap(map: { address: string; mapsUrl: string }): void {
  hostCall('open_external', { map }).catch((failure: unknown) => showToast(errorText(failure)));
}

// The sample confirmation for the fields as they stand, asked again at every change of them. A
// reply that a later change has overtaken is dropped.
function useSampleNotice(form: PracticeSettingsForm | null): Sample | null {
  const [sample, setSample] = useState<Sample | null>(null);
  const asked = useRef(0);
  const fields = form && { name: form.name, address: form.address, mapsUrl: form.mapsUrl, phone: form.phone };

  useEffect(() => {
    if (!fields) return;
    const mine = ++asked.current;
    hostCall('sampleNotice', fields)
      .then((reply) => {
        if (mine === asked.current) setSample({ text: reply.text, mapLink: reply.mapLink });
      })
      .catch((failure: unknown) => {
        if (mine === asked.current) setSample({ text: errorText(failure), mapLink: null });
      });
  }, [fields?.name, fields?.address, fields?.mapsUrl, fields?.phone]);

  return sample;
}
