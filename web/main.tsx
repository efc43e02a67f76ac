// Entry of the page. The static HTML already shows the loading line; the root's code is loaded
// on demand and takes the mount over once it is ready, so the line never blinks.
import { render } from 'preact';

import './ui/styles.css';

const mount = document.getElementById('root');
if (mount) {
  import('./app/DesktopApp')
    .then(({ DesktopApp }) => {
      mount.textContent = '';
      render(<DesktopApp />, mount);
    })
    .catch((error: unknown) => console.error('No se pudo cargar la interfaz', error));
}
