// A question with one line of text to answer, as a promise: the program's own form of the web
// view's prompt. A screen calls usePromptDialog(), places `dialog` in its content and awaits
// `ask(...)`: the typed text (possibly empty) on accept, null on any other way of closing. A
// question with `choices` also asks for one of them (`askWithChoice`), and accepts only once one
// is picked: until then its button, and Enter, say what is missing. A line with something typed
// in it is not thrown away by a press outside, ✕ or Escape without asking first; the dismissing
// button is a choice of its own and closes at once.

import type { VNode } from 'preact';
import { useCallback, useEffect, useRef, useState } from 'preact/hooks';
import { useGuardedClose } from './guardedClose';
import { Modal } from './Modal';
import { ReasonButton } from './ReasonButton';

export interface PromptQuestion {
  title: string;
  text: string;
  ok: string;
  /** The dismissing button's label; "Cancelar" when not given. */
  dismiss?: string;
  danger?: boolean;
  placeholder?: string;
  maxLength?: number;
  /** Options of which one must be picked before accepting, shown above the line. */
  choices?: readonly string[];
}

export interface PromptReply {
  text: string;
  /** The picked option; "" for a question without choices. */
  choice: string;
}

interface Pending {
  question: PromptQuestion;
  answer: (reply: PromptReply | null) => void;
}

export interface PromptDialogHandle {
  ask: (question: PromptQuestion) => Promise<string | null>;
  askWithChoice: (question: PromptQuestion) => Promise<PromptReply | null>;
  dialog: VNode | null;
}

export function usePromptDialog(): PromptDialogHandle {
  const [pending, setPending] = useState<Pending | null>(null);
  const pendingRef = useRef<Pending | null>(null);

  const settle = useCallback((reply: PromptReply | null) => {
    const current = pendingRef.current;
    pendingRef.current = null;
    setPending(null);
    current?.answer(reply);
  }, []);

  const askWithChoice = useCallback(
    (question: PromptQuestion) =>
      new Promise<PromptReply | null>((resolve) => {
        // one question at a time: a newer one dismisses the older
        pendingRef.current?.answer(null);
        const next = { question, answer: resolve };
        pendingRef.current = next;
        setPending(next);
      }),
    [],
  );
  const ask = useCallback(
    async (question: PromptQuestion) => (await askWithChoice(question))?.text ?? null,
    [askWithChoice],
  );

  // A screen that goes away with a question open dismisses it, never leaves a promise hanging.
  useEffect(() => () => pendingRef.current?.answer(null), []);

  const dialog = pending ? <PromptDialog question={pending.question} onAnswer={settle} /> : null;
  return { ask, askWithChoice, dialog };
}

interface PromptDialogProps {
  question: PromptQuestion;
  onAnswer: (reply: PromptReply | null) => void;
}

export function PromptDialog({ question, onAnswer }: PromptDialogProps) {
  const [text, setText] = useState('');
  const [choice, setChoice] = useState('');
  const choices = question.choices ?? [];
  const ready = choices.length === 0 || choice !== '';
  const missing = ready ? null : `Elegí una de las opciones: ${choices.join(' o ')}.`;
  const [told, setTold] = useState(false);
  const inputRef = useRef<HTMLInputElement>(null);
  useEffect(() => inputRef.current?.focus(), [question]);
  const guard = useGuardedClose(text.trim() !== '', () => onAnswer(null), question.title);

  // Enter in the line accepts, as in the web view's own prompt; without a choice it says so.
  const submit = (event: Event) => {
    event.preventDefault();
    if (ready) onAnswer({ text, choice });
    else setTold(true);
  };

  const footer = (
    <>
      <button type="button" onClick={() => onAnswer(null)}>
        {question.dismiss ?? 'Cancelar'}
      </button>
      <ReasonButton type="submit" form="qv-prompt-form" class={question.danger ? 'danger-fill' : 'primary'} blocked={missing}>
        {question.ok}
      </ReasonButton>
    </>
  );

  return (
    <>
    <Modal title={question.title} footer={footer} onClose={guard.close}>
      <form id="qv-prompt-form" class="stack" onSubmit={submit}>
        {choices.length > 0 && (
          <div class="prompt-choices" role="radiogroup" aria-label={question.title}>
            {choices.map((option) => (
              <label key={option} class="check">
                <input
                  type="radio"
                  name="qv-prompt-choice"
                  checked={choice === option}
                  onChange={() => setChoice(option)}
                />
                <span>{option}</span>
              </label>
            ))}
          </div>
        )}
        {told && missing && (
          <p class="field-error prompt-missing" role="alert">
            {missing}
          </p>
        )}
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
    {guard.dialog}
    </>
  );
}
