// The banner at the top of every screen while the practice's server cannot be reached: what is
// shown is what this computer already had, and nothing can be saved. It asks the state every
// two seconds and goes away by itself once the connection is back. On this computer's own file
// it asks once and never shows.

import { useEffect, useState } from 'preact/hooks';

import { followServerState } from '../store';

export function ServerBanner() {
  const [down, setDown] = useState(false);

  useEffect(
    () =>
      followServerState((server) => {
        if (server) setDown(!server.connected);
      }),
    [],
  );

  if (!down) return null;
  return (
    <div class="server-banner" role="alert">
      Sin conexión con el servidor del consultorio: se ve lo último que llegó y no se puede guardar nada.
      Reintentando…
    </div>
  );
}
