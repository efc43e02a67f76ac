// The shared computer's front door: pick your name, type your PIN. A right PIN changes the
// signed-in person in the core, whose push makes the root show the main frame.

import { useEffect, useLayoutEffect, useRef, useState } from 'preact/hooks';

import { errorText } from '../ui/errorText';
import { DemoMark } from '../ui/DemoMark';
import { Modal } from '../ui/Modal';
import { PinPad } from '../ui/PinPad';
import { ORG_ID } from '../ui/session';
import { SupportLine } from '../ui/SupportLine';
import { db, doc, fetchDoc, hostCall } from '../store';
import type { SignInCandidate } from './contract.gen';
import { lockWaitText } from './users';

/** The line under a person's name: the owner reads "Dueño" whatever their role. */
export function candidateLabel(candidate: SignInCandidate): string {
  if (candidate.dueno) return 'Dueño';
  if (candidate.role === 'MEDICO') return 'Profesional';
  if (candidate.role === 'ADMIN') return 'Administración';
  return 'Secretaría';
}

export function initialOf(fullName: string): string {
  const first = Array.from(fullName.trim())[0] ?? '';
  return first.toLocaleUpperCase('es-AR');
}

/** What the sign-in screen shows first, read from the host: who may sign in and the practice's name. */
export interface SignInReading {
  candidates: Promise<SignInCandidate[]>;
  heading: Promise<string>;
}

/** Asks the host for what the sign-in screen shows. */
export function readSignIn(): SignInReading {
  const candidates = hostCall('signInCandidates', {});
  // a reading nobody takes (the boot led elsewhere) reports nothing; the screen that takes it
  // handles its failure
  candidates.catch(() => undefined);
  const heading = fetchDoc(doc(db, `orgs/${ORG_ID}`)).then(
    (snapshot) => {
      const name = snapshot.get('name');
      return typeof name === 'string' && name !== '' ? name : 'Quelvo';
    },
    () => 'Quelvo',
  );
  return { candidates, heading };
}

// Longer than the frame waits for its first reads after a sign-in.
const SIGNED_IN_HOLD_MS = 3000;

interface SignInScreenProps {
  demo?: boolean;
  /** What was read for this screen ahead (with the boot); without it the screen reads. */
  reading?: SignInReading | null;
  /** Told who was chosen, before the PIN: what their first screen shows can be read meanwhile. */
  onChosen?: (uid: string) => void;
  /** The person whose session closed for being idle, whose screen waits for them. */
  idleOf?: string | null;
}

export function SignInScreen({ demo = false, reading, onChosen, idleOf }: SignInScreenProps) {
  const [candidates, setCandidates] = useState<SignInCandidate[] | null>(null);
  const [heading, setHeading] = useState<string | null>(null);
  const [selected, setSelected] = useState<SignInCandidate | null>(null);
  const [error, setError] = useState('');
  const [busy, setBusy] = useState(false);
  const [forgotOpen, setForgotOpen] = useState(false);
  // After too many wrong PINs: when the person may try again, counted down on screen.
  const [lockedUntil, setLockedUntil] = useState<number | null>(null);
  const [now, setNow] = useState(() => Date.now());
  const mounted = useRef(true);
  useEffect(() => {
    if (lockedUntil === null) return;
    const timer = setInterval(() => setNow(Date.now()), 250);
    return () => clearInterval(timer);
  }, [lockedUntil]);
  const secondsLeft = lockedUntil === null ? 0 : Math.ceil((lockedUntil - now) / 1000);
  useEffect(() => {
    if (lockedUntil !== null && secondsLeft <= 0) {
      setLockedUntil(null);
      setError('');
    }
  }, [lockedUntil, secondsLeft]);
  const shownError =
    lockedUntil !== null && secondsLeft > 0
      ? `Demasiados intentos. Esperá ${lockWaitText(secondsLeft)}.`
      : error;

  // Asked for in the drawing that shows the screen, not a frame later.
  useLayoutEffect(() => {
    mounted.current = true;
    const { candidates: people, heading: name } = reading ?? readSignIn();
    people
      .then((list) => {
        if (!mounted.current) return;
        setCandidates(list);
        if (list.length === 1 && list[0]) choose(list[0]);
      })
      .catch((failure: unknown) => {
        if (!mounted.current) return;
        setCandidates([]);
        setError(errorText(failure));
      });
    void name.then((text) => {
      if (mounted.current) setHeading(text);
    });
    return () => {
      mounted.current = false;
    };
    // the reading is taken once, when the screen shows
  }, []);

  const attempt = async (pin: string) => {
    if (selected === null) return;
    setBusy(true);
    setError('');
    let signedIn = false;
    try {
      signedIn = await hostCall('signInWithPin', { uid: selected.id, pin });
      if (!signedIn && mounted.current) setError('PIN incorrecto.');
    } catch (failure) {
      if (mounted.current) setError(errorText(failure));
      if ((failure as { code?: unknown }).code === 'resource-exhausted') {
        const seconds = await hostCall('lockoutSecondsLeft', { uid: selected.id }).catch(() => 0);
        if (mounted.current && seconds > 0) {
          setNow(Date.now());
          setLockedUntil(Date.now() + seconds * 1000);
        }
      }
    }
    const release = () => {
      if (mounted.current) setBusy(false);
    };
    // Signed in, the screen stays a moment while the agenda's first rows are read; the pad
    // stays still meanwhile, and is released only should the frame not come.
    if (signedIn) setTimeout(release, SIGNED_IN_HOLD_MS);
    else release();
  };

  function choose(candidate: SignInCandidate) {
    setSelected(candidate);
    onChosen?.(candidate.id);
  }

  const pickAnother = () => {
    setSelected(null);
    setError('');
    setLockedUntil(null);
  };

  const loaded = candidates !== null && heading !== null;
  return (
    <div class="center-screen">
      <div class="card desk-card">
        <img class="app-icon" src="/icon.svg" alt="" width={48} height={48} />
        <h1 class="desk-title">{heading ?? '\u00a0'}</h1>
        {idleOf && (
          <p class="muted small desk-prompt" role="status">
            La sesión de {idleOf} se cerró por falta de uso. Al volver a entrar sigue todo como estaba.
          </p>
        )}
        {demo && (
          <p class="desk-prompt">
            <DemoMark />
          </p>
        )}
        {loaded && selected === null && (
          <PersonPicker candidates={candidates} error={error} onPick={choose} />
        )}
        {loaded && selected !== null && (
          <>
            <p class="desk-prompt">
              Hola, <strong>{selected.fullName}</strong>. Tu PIN:
              {selected.demoPin !== undefined && <span class="demo-pin"> {selected.demoPin}</span>}
            </p>
            {/* while the dialog is open, typed digits are not meant for the keypad behind it */}
            <PinPad onComplete={attempt} disabled={busy} error={shownError} autoFocus={!forgotOpen} />
            <div class="desk-links">
              {candidates.length > 1 ? (
                <button type="button" class="link" onClick={pickAnother}>
                  ← Otra persona
                </button>
              ) : (
                <span />
              )}
              <button type="button" class="link" onClick={() => setForgotOpen(true)}>
                ¿Te olvidaste el PIN?
              </button>
            </div>
          </>
        )}
      </div>
      {forgotOpen && selected !== null && (
        <ForgotPinDialog owner={selected.dueno} onClose={() => setForgotOpen(false)} />
      )}
    </div>
  );
}

interface PersonPickerProps {
  candidates: SignInCandidate[];
  error: string;
  onPick: (candidate: SignInCandidate) => void;
}

function PersonPicker({ candidates, error, onPick }: PersonPickerProps) {
  return (
    <>
      {/* the start-up measurement reads when this first painted (Element Timing) */}
      <p class="muted desk-prompt" elementtiming="sign-in-picker">
        ¿Quién atiende?
      </p>
      {error && <p class="error desk-prompt">{error}</p>}
      <div class="people">
        {candidates.map((candidate) => (
          <button key={candidate.id} type="button" class="person" onClick={() => onPick(candidate)}>
            <span class="avatar" aria-hidden="true">
              {initialOf(candidate.fullName)}
            </span>
            <span class="person-text">
              <span class="person-name">{candidate.fullName}</span>
              <span class="muted small">{candidateLabel(candidate)}</span>
            </span>
            {candidate.demoPin !== undefined && (
              <span class="demo-pin" aria-label={`PIN ${candidate.demoPin}`}>
                PIN {candidate.demoPin}
              </span>
            )}
          </button>
        ))}
      </div>
    </>
  );
}

// Nobody can reset their own PIN here: an administrator does it from "Usuarios". The owner is the
// one person whose way back depends on another administrator existing, so they also get support.
const FORGOT_TEXT =
  'Pedile al dueño (o a Administración) que te ponga un PIN nuevo: Administración › Usuarios › botón PIN en tu fila.';
const OWNER_FORGOT_TEXT =
  'Otra persona de Administración te puede poner un PIN nuevo: Administración › Usuarios › botón PIN en tu fila.';

function ForgotPinDialog({ owner, onClose }: { owner: boolean; onClose: () => void }) {
  return (
    <Modal title="Me olvidé el PIN" onClose={onClose}>
      {owner ? (
        <>
          <p>{OWNER_FORGOT_TEXT}</p>
          <p class="muted">
            Si no hay nadie más en Administración, escribinos: <SupportLine />
          </p>
        </>
      ) : (
        <p>{FORGOT_TEXT}</p>
      )}
    </Modal>
  );
}
