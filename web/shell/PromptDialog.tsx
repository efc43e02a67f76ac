// A question with one line of text to answer, as a promise: the program's own form of the web
// view's prompt. A screen calls usePromptDialog(), places `dialog` in its content and awaits
// `ask(...)`: the typed text (possibly empty) on accept, null on any other way of closing.

import type { VNode } from 'preact';
import { useCallback, useEffect, useRef, useState } from 'preact/hooks';
import { Modal } from './Modal';

export interface PromptQuestion {
  title: string;
  text: string;
  ok: string;
  /** The dismissing button's label; "Cancelar" when not given. */
  dismiss?: string;
  danger?: boolean;
  placeholder?: string;
  maxLength?: number;
}

interface Pending {
  question: PromptQuestion;
  answer: (text: string | null) => void;
}

export interface PromptDialogHandle {
  ask: (question: PromptQuestion) => Promise<string | null>;
  dialog: VNode | null;
}

export function usePromptDialog(): PromptDialogHandle {
  const [pending, setPending] = useState<Pending | null>(null);
  const pendingRef = useRef<Pending | null>(null);

  const settle = useCallback((text: string | null) => {
    const current = pendingRef.current;
    pendingRef.current = null;
    setPending(null);
    current?.answer(text);
  }, []);

  const ask = useCallback(
    (question: PromptQuestion) =>
      new Promise<string | null>((resolve) => {
        // one question at a time: a newer one dismisses the older
        pendingRef.current?.answer(null);
        const next = { question, answer: resolve };
        pendingRef.current = next;
        setPending(next);
      }),
    [],
  );

  // A screen that goes away with a question open dismisses it, never leaves a promise hanging.
  useEffect(() => () => pendingRef.current?.answer(null), []);

  const dialog = pending ? <PromptDialog question={pending.question} onAnswer={settle} /> : null;
  return { ask, dialog };
}

interface PromptDialogProps {
  question: PromptQuestion;
  onAnswer: (text: string | null) => void;
}

export function PromptDialog({ question, onAnswer }: PromptDialogProps) {
  const [text, setText] = useState('');
  const inputRef = useRef<HTMLInputElement>(null);
  useEffect(() => inputRef.current?.focus(), [question]);

  // Enter in the line accepts, as in the web view's own prompt.
  const submit = (event: Event) => {
    event.preventDefault();
    onAnswer(text);
  };

  const footer = (
    <>
      <button type="button" onClick={() => onAnswer(null)}>
        {question.dismiss ?? 'Cancelar'}
      </button>
      <button type="submit" form="qv-prompt-form" class={question.danger ? 'danger-fill' : 'primary'}>
        {question.ok}
      </button>
    </>
  );

  return (
    <Modal title={question.title} footer={footer} onClose={() => onAnswer(null)}>
      <form id="qv-prompt-form" class="stack" onSubmit={submit}>
        <label class="field">
          <span>{question.text}</span>
          <input
            ref={inputRef}
            type="text"
            value={text}
            placeholder={question.placeholder}
            maxLength={question.maxLength}
            autoComplete="off"
            onInput={(event) => setText(event.currentTarget.value)}
          />
        </label>
      </form>
    </Modal>
  );
}
