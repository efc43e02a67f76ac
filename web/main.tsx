// Entry of the page. The static HTML already shows the loading line until the root's code has
// run; the root is imported statically so the page fetches all of its modules at once while the
// HTML is read, instead of fetching the root only once this entry has run.
import { render } from 'preact';

import './ui/styles.css';
import { DesktopApp } from './app/DesktopApp';
import { installOwnValidation } from './ui/validation';

installOwnValidation();

const mount = document.getElementById('root');
if (mount) {
  mount.textContent = '';
  render(<DesktopApp />, mount);
}
