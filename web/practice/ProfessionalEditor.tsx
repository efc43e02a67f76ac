// The editor of one professional, in place of the list: general data, weekly working hours and
// accepted insurers, on a copy of the stored document. Nothing is stored until "Guardar"
// succeeds; the core tidies and checks the record and answers either what to fix or the write.

import { useEffect, useRef, useState } from 'preact/hooks';

import { ErrorList } from '../ui/ErrorList';
import { FormFooter } from '../ui/FormFooter';
import { errorText } from '../ui/errorText';
import { hostCall } from '../store';
import type { ProfessionalRecord } from './contract.gen';
import {
  editorCopy,
  type InsurerRow,
  listName,
  type ProfessionalRow,
  recordToSave,
  specialtiesText,
} from './professionals';
import { GeneralCard } from './GeneralCard';
import { InsurersCard } from './InsurersCard';
import { ScheduleCard } from './ScheduleCard';

interface ProfessionalEditorProps {
  /** The professional as stored when the editor opened; null for a new one. */
  stored: ProfessionalRow | null;
  insurers: readonly InsurerRow[];
  onDone: () => void;
}

export function ProfessionalEditor({ stored, insurers, onDone }: ProfessionalEditorProps) {
  const [copy, setCopy] = useState<ProfessionalRecord>(() => editorCopy(stored));
  const [specialties, setSpecialties] = useState(() => specialtiesText(stored ?? {}));
  const [errors, setErrors] = useState<string[]>([]);
  const [saving, setSaving] = useState(false);
  // New messages are brought into view: the list grows above the buttons just pressed.
  const errorsRef = useRef<HTMLDivElement>(null);
  useEffect(() => {
    if (errors.length > 0) errorsRef.current?.scrollIntoView({ block: 'nearest' });
  }, [errors]);

  const change = (fields: Partial<ProfessionalRecord>) => setCopy((current) => ({ ...current, ...fields }));

  const save = async (event: Event) => {
    event.preventDefault();
    if (saving) return;
    setSaving(true);
    const professional = recordToSave(copy, specialties);
    try {
      const answer = await hostCall(
        'saveProfessional',
        stored ? { id: stored.id, professional } : { professional },
      );
      if ('messages' in answer) {
        setErrors(answer.messages);
        setSaving(false);
      } else {
        onDone();
      }
    } catch (failure) {
      setErrors([errorText(failure)]);
      setSaving(false);
    }
  };

  return (
    <form class="stack professional-editor" onSubmit={save} noValidate>
      <div class="section-head">
        <h2>{stored ? `Editar: ${listName(stored)}` : 'Nuevo profesional'}</h2>
        <button type="button" class="link" onClick={onDone}>
          ← Volver
        </button>
      </div>
      <GeneralCard copy={copy} change={change} specialties={specialties} onSpecialties={setSpecialties} />
      <ScheduleCard rules={copy.schedule} onRules={(schedule) => change({ schedule })} />
      <InsurersCard
        insurers={insurers}
        accepted={copy.insurers}
        onAccepted={(accepted) => change({ insurers: accepted })}
      />
      <div ref={errorsRef}>
        <ErrorList errors={errors} />
      </div>
      <FormFooter onCancel={onDone} busy={saving} />
    </form>
  );
}
