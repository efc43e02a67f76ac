// The page's copy of who is signed in. The core owns the session and announces every change with
// a "user" push; this module keeps the last one, mirrors it into the session storage key the
// next boot hands back, and lets screens follow it.

import { onHostPush } from '../store';
import { sessionPrefs } from '../ui/prefs';
import type { CurrentUser } from '../store';

export const SESSION_UID_KEY = 'qv-local-uid';

let current: CurrentUser | null = null;

function isCurrentUser(value: unknown): value is CurrentUser {
  return typeof value === 'object' && value !== null && typeof (value as CurrentUser).uid === 'string';
}

/** Records who is signed in now (from a push or from boot) and keeps the session key in step. */
export function noteCurrentUser(user: CurrentUser | null): void {
  current = user;
  sessionPrefs.set(SESSION_UID_KEY, user ? user.uid : null);
}

export function currentUser(): CurrentUser | null {
  return current;
}

/** The member id this page had signed in before a reload, for boot to restore. */
export function rememberedUid(): string | null {
  return sessionPrefs.get(SESSION_UID_KEY);
}

/** Calls `listener` once with the current user after the present step, then on every sign-in
 *  and sign-out; `idle` is true for a sign-out because nobody used the window for the practice's
 *  time. The returned function stops it. */
export function watchCurrentUser(listener: (user: CurrentUser | null, idle: boolean) => void): () => void {
  let active = true;
  const stopPushes = onHostPush('user', (push) => {
    const user = isCurrentUser(push.user) ? push.user : null;
    noteCurrentUser(user);
    if (active) listener(user, user === null && push.idle === true);
  });
  const first = setTimeout(() => {
    if (active) listener(current, false);
  }, 0);
  return () => {
    active = false;
    clearTimeout(first);
    stopPushes();
  };
}
