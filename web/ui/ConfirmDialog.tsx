// A yes/no question as a promise. A screen calls useConfirmDialog(), places `dialog` in its
// content and awaits `ask(...)`; any way of closing other than the confirming button answers false.

import type { VNode } from 'preact';
import { useCallback, useEffect, useRef, useState } from 'preact/hooks';
import { Modal } from './Modal';

export interface ConfirmQuestion {
  title: string;
  text: string;
  note?: string;
  ok: string;
  danger?: boolean;
}

interface Pending {
  question: ConfirmQuestion;
  answer: (yes: boolean) => void;
}

export interface ConfirmDialogHandle {
  ask: (question: ConfirmQuestion) => Promise<boolean>;
  dialog: VNode | null;
}

export function useConfirmDialog(): ConfirmDialogHandle {
  const [pending, setPending] = useState<Pending | null>(null);
  const pendingRef = useRef<Pending | null>(null);

  const settle = useCallback((yes: boolean) => {
    const current = pendingRef.current;
    pendingRef.current = null;
    setPending(null);
    current?.answer(yes);
  }, []);

  const ask = useCallback(
    (question: ConfirmQuestion) =>
      new Promise<boolean>((resolve) => {
        // one question at a time: a newer one answers the older with "no"
        pendingRef.current?.answer(false);
        const next = { question, answer: resolve };
        pendingRef.current = next;
        setPending(next);
      }),
    [],
  );

  // A screen that goes away with a question open gets "no", never a promise that hangs.
  useEffect(() => () => pendingRef.current?.answer(false), []);

  const dialog = pending ? <ConfirmDialog question={pending.question} onAnswer={settle} /> : null;
  return { ask, dialog };
}

interface ConfirmDialogProps {
  question: ConfirmQuestion;
  onAnswer: (yes: boolean) => void;
}

export function ConfirmDialog({ question, onAnswer }: ConfirmDialogProps) {
  const okRef = useRef<HTMLButtonElement>(null);
  // The confirming button holds the focus, so Enter right away answers yes.
  useEffect(() => okRef.current?.focus(), [question]);

  const footer = (
    <>
      <button type="button" onClick={() => onAnswer(false)}>
        Cancelar
      </button>
      <button
        type="button"
        ref={okRef}
        class={question.danger ? 'danger-fill' : 'primary'}
        onClick={() => onAnswer(true)}
      >
        {question.ok}
      </button>
    </>
  );

  return (
    <Modal title={question.title} footer={footer} onClose={() => onAnswer(false)}>
      <p>{question.text}</p>
      {question.note && <p class="muted">{question.note}</p>}
    </Modal>
  );
}
