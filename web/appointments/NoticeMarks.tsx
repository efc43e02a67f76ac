// The marks of the notices already sent under an appointment's buttons, each with "Quitar
// marca" for whoever may take it back (its author or Administración; the core decides and keeps
// the mark on record). The notices panel and the afternoon round show them the same way.

import { useState } from 'preact/hooks';

import { errorText } from '../ui/errorText';
import type { NoticeMark } from './contract.gen';
import { removeMark } from './noticeSending';

interface NoticeMarksProps {
  appointmentId: string;
  marks: readonly NoticeMark[];
  /** The marks after one was taken back. */
  onMarks: (marks: NoticeMark[]) => void;
}

export function NoticeMarks({ appointmentId, marks, onMarks }: NoticeMarksProps) {
  const [removing, setRemoving] = useState<string | null>(null);
  const [error, setError] = useState('');
  if (marks.length === 0 && !error) return null;
  const remove = async (mark: NoticeMark) => {
    if (removing) return;
    setRemoving(mark.id);
    setError('');
    try {
      onMarks(await removeMark(appointmentId, mark));
    } catch (failure) {
      setError(errorText(failure));
    } finally {
      setRemoving(null);
    }
  };
  return (
    <>
      <ul class="notice-marks">
        {marks.map((mark) => (
          <li key={mark.id}>
            <span class="mark-label">{mark.label}</span>
            {mark.removable && (
              <button
                type="button"
                class="link small unmark"
                disabled={removing !== null}
                aria-label={`Quitar marca: ${mark.label}`}
                onClick={(event) => {
                  event.stopPropagation();
                  void remove(mark);
                }}
              >
                {removing === mark.id ? 'Quitando…' : 'Quitar marca'}
              </button>
            )}
          </li>
        ))}
      </ul>
      {error && (
        <p class="error small" role="alert">
          {error}
        </p>
      )}
    </>
  );
}
