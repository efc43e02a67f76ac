// The interface's root, alive for the whole run. It boots the core, follows who is signed in,
// and shows one stage: loading, the error card, the wait for the practice's server (booting
// again by itself once it answers), first-run setup, sign-in or the main frame.
// The toast host sits above every stage.

import '../ui/styles.css';

import { useEffect, useLayoutEffect, useRef, useState } from 'preact/hooks';

import { noteCurrentUser, rememberedUid, watchCurrentUser } from '../identity/currentUser';
import { readSignIn, SignInScreen, type SignInReading } from '../identity/SignInScreen';
import { closeTour } from '../help/tourEngine';
import { SetupWizard } from '../practice/SetupWizard';
import { dropReadsAhead, hostCall, onHostPush, toStoreError, type CurrentUser } from '../store';
import type { BootResult } from '../identity/contract.gen';
import { errorText } from '../ui/errorText';
import { interceptExternalLinks } from '../ui/links';
import { prefetchAgenda } from './MainFrame';
import { ServerAcceptCard } from './ServerAcceptCard';
import { ServerWaitCard } from './ServerWaitCard';
import { CHOSEN_KEEP_MS, readFirstScreen, SignedInFrame } from './SignedInFrame';
import { SUPPORT_EMAIL, SUPPORT_MAIL_URL, SUPPORT_PHONE_DISPLAY, SUPPORT_WHATSAPP_URL } from '../ui/support';
import { ToastHost } from '../ui/ToastHost';
import { CommitOutcomeNotice } from '../thiscomputer/CommitOutcomeNotice';
import { ServerBanner } from '../thiscomputer/ServerBanner';
import { UpdateBanner } from '../thiscomputer/UpdateBanner';
import { type PendingUpdate, scheduleUpdateCheck } from '../thiscomputer/updates';

export type Stage =
  | 'cargando'
  | 'error'
  | 'sin-servidor'
  | 'aceptar-servidor'
  | 'primer-ingreso'
  | 'ingreso'
  | 'adentro';

export function stageAfterBoot(boot: BootResult): Stage {
  if (!boot.practiceExists || !boot.hasOwner) return 'primer-ingreso';
  return boot.user ? 'adentro' : 'ingreso';
}

function openOutside(url: string): void {
  // a link the system cannot open simply does nothing
  hostCall('open_external', { url }).catch(() => undefined);
}

// The frame's first reads go out when a person is chosen, while the PIN is typed: by the time
// it is right, the agenda's day is in and the frame draws at once.
function readChosen(uid: string): void {
  void readFirstScreen(uid, CHOSEN_KEEP_MS);
}

export function DesktopApp() {
  const [stage, setStage] = useState<Stage>('cargando');
  const [bootError, setBootError] = useState('');
  // The server showed a certificate other than the accepted one, and the person chose to compare
  // the new one.
  const [certificateChanged, setCertificateChanged] = useState(false);
  const [boot, setBoot] = useState<BootResult | null>(null);
  const [user, setUser] = useState<CurrentUser | null>(null);
  // The frame of the person the core signed out for being idle, put away with whatever they were
  // typing: shown again, as it was, if that same person signs in; dropped if someone else does.
  const [kept, setKept] = useState<CurrentUser | null>(null);
  const keptFocus = useRef<HTMLElement | null>(null);
  const [pendingUpdate, setPendingUpdate] = useState<PendingUpdate | null>(null);

  // The sign-in listener reads the stage at the moment a push arrives, not the one it was made in.
  const stageRef = useRef<Stage>(stage);
  const bootRef = useRef(() => {});
  // What the first sign-in screen after a boot shows, asked for together with the boot.
  const bootReading = useRef<SignInReading | null>(null);
  const goTo = (next: Stage) => {
    stageRef.current = next;
    if (next !== 'ingreso') bootReading.current = null;
    setStage(next);
  };

  // Booted in the drawing that mounts the root, not a frame later: the start to the sign-in screen
  // waits for nothing else.
  useLayoutEffect(() => {
    let mounted = true;
    const stopLinks = interceptExternalLinks(openOutside);
    const stopUpdateCheck = scheduleUpdateCheck(setPendingUpdate);
    // The core has signed this page out and dropped the old data; booting again loads the new.
    const stopReload = onHostPush('reload', () => window.location.reload());
    let signedInUid: string | null = null;
    let shownUser: CurrentUser | null = null;
    const follow = (delivered: CurrentUser | null) => {
      shownUser = delivered;
      setUser(delivered);
      const now = stageRef.current;
      // setup and the error card keep their stage whatever happens to the session meanwhile
      if (now === 'adentro' || now === 'ingreso') goTo(delivered ? 'adentro' : 'ingreso');
    };
    const stopUser = watchCurrentUser((delivered, idle) => {
      const uid = delivered?.uid ?? null;
      if (idle && shownUser && stageRef.current === 'adentro') {
        keptFocus.current = document.activeElement instanceof HTMLElement ? document.activeElement : null;
        closeTour();
        setKept(shownUser);
      } else if (delivered === null) {
        setKept(null);
      } else {
        setKept((put) => (put && put.uid !== delivered.uid ? null : put));
      }
      const signedIn = uid !== null && uid !== signedInUid && stageRef.current === 'ingreso';
      if (uid !== signedInUid) dropReadsAhead(uid ?? undefined);
      signedInUid = uid;
      if (!signedIn) {
        follow(delivered);
        return;
      }
      // Someone has just signed in: the frame's first reads go out now, with the person's
      // record, and the sign-in screen stays until they are in, so the frame is drawn once with
      // its day instead of empty first.
      void readFirstScreen(uid).then(() => {
        if (mounted && signedInUid === uid) follow(delivered);
      });
    });

    bootRef.current = () => {
      const uid = rememberedUid();
      const booted = hostCall('boot', uid ? { uid } : {});
      // Sent right behind the boot, so the host answers both in one go (it answers in order, so
      // this reads the store the boot opened): the sign-in screen then draws its people at once
      // instead of asking once it shows, when the window's first paints hold the host up.
      bootReading.current = readSignIn();
      booted
        .then((result) => {
          if (!mounted) return;
          // The core restores only a member it signed in on this very window before a reload, so
          // that person goes straight back in.
          noteCurrentUser(result.user);
          setUser(result.user);
          setBoot(result);
          goTo(stageAfterBoot(result));
        })
        .catch((failure: unknown) => {
          if (!mounted) return;
          setBootError(errorText(failure));
          const code = toStoreError(failure).code;
          goTo(code === 'server-unavailable' ? 'sin-servidor' : code === 'server-not-accepted' ? 'aceptar-servidor' : 'error');
        });
    };
    bootRef.current();

    return () => {
      mounted = false;
      stopUser();
      stopLinks();
      stopUpdateCheck();
      stopReload();
    };
  }, []);

  // While the sign-in screen shows, the agenda's code is fetched in the page's idle time.
  const signingIn = stage === 'ingreso' || (stage === 'adentro' && !user);
  useEffect(() => {
    if (!signingIn || typeof requestIdleCallback !== 'function') return undefined;
    const idle = requestIdleCallback(prefetchAgenda);
    return () => cancelIdleCallback(idle);
  }, [signingIn]);

  // The same person is back: the frame shows as they left it, the focus where it was.
  const frameShown = stage === 'adentro' && user !== null;
  useEffect(() => {
    if (!frameShown || kept === null || kept.uid !== user?.uid) return;
    setKept(null);
    const focus = keptFocus.current;
    keptFocus.current = null;
    if (focus?.isConnected) focus.focus();
  }, [frameShown, kept, user]);

  const demo = boot?.demo ?? false;
  const frameUser = frameShown ? user : stage === 'ingreso' || stage === 'adentro' ? kept : null;
  return (
    <>
      {stage !== 'sin-servidor' && stage !== 'aceptar-servidor' && <ServerBanner />}
      <CommitOutcomeNotice />
      {stage === 'cargando' && <p class="qv-loading">Abriendo Quelvo…</p>}
      {stage === 'error' && <BootErrorCard message={bootError} />}
      {stage === 'sin-servidor' && (
        <ServerWaitCard
          reason={bootError}
          onChangeCertificate={() => {
            setCertificateChanged(true);
            goTo('aceptar-servidor');
          }}
          onConnected={() => {
            goTo('cargando');
            bootRef.current();
          }}
        />
      )}
      {stage === 'aceptar-servidor' && <ServerAcceptCard changed={certificateChanged} />}
      {stage === 'primer-ingreso' && (
        <SetupWizard practiceExists={boot?.practiceExists ?? false} onDone={() => goTo('adentro')} />
      )}
      {frameUser && (
        <div class="frame-keep" data-put-away={frameShown ? undefined : ''}>
          <SignedInFrame key={frameUser.uid} user={frameUser} demo={demo} />
        </div>
      )}
      {stage === 'ingreso' && (
        <SignInScreen demo={demo} reading={bootReading.current} onChosen={readChosen} idleOf={kept?.displayName} />
      )}
      {stage === 'adentro' && !user && <SignInScreen demo={demo} />}
      {pendingUpdate && <UpdateBanner update={pendingUpdate} onClose={() => setPendingUpdate(null)} />}
      <ToastHost />
    </>
  );
}

function BootErrorCard({ message }: { message: string }) {
  return (
    <div class="center-screen">
      <div class="card stack message-card" role="alert">
        <h1>No se pudo abrir la base de datos</h1>
        <p class="error">{message}</p>
        <p class="muted small">
          Cerrá y volvé a abrir Quelvo. Si sigue, escribinos: WhatsApp{' '}
          <a href={SUPPORT_WHATSAPP_URL}>{SUPPORT_PHONE_DISPLAY}</a> · <a href={SUPPORT_MAIL_URL}>{SUPPORT_EMAIL}</a>
        </p>
      </div>
    </div>
  );
}
