// The practice's server as `db_info` tells it: asked at once whenever the host says the
// connection dropped or came back, and again every two seconds besides. On this computer's own
// file (no server) it answers once, since that never changes while the program runs. A failed
// ask is tried again.

import type { DbServer } from './contract.gen';
import { hostCall, isInHost, onHostPush } from './host';

export const SERVER_STATE_EVERY_MS = 2000;

// Calls `onState` with each answer until it returns false, the answer has no server, or the
// returned stop is called. The first ask goes at once, or after one interval with `waitFirst`.
export function followServerState(
  onState: (server: DbServer | null) => boolean | void,
  { waitFirst = false }: { waitFirst?: boolean } = {},
): () => void {
  let following = true;
  let timer = 0;
  const again = () => {
    if (following) timer = window.setTimeout(ask, SERVER_STATE_EVERY_MS);
  };
  const ask = () => {
    hostCall('db_info')
      .then((info) => {
        if (!following) return;
        const server = info.server ?? null;
        if (onState(server) !== false && server) again();
      })
      .catch(again);
  };
  const stopHearing = isInHost()
    ? onHostPush('server', () => {
        if (!following) return;
        window.clearTimeout(timer);
        ask();
      })
    : () => undefined;
  if (waitFirst) again();
  else ask();
  return () => {
    following = false;
    window.clearTimeout(timer);
    stopHearing();
  };
}
