// Entry of the page. The static HTML already shows the loading line until the root's code has
// run; the root is imported statically so the page fetches all of its modules at once while the
// HTML is read, instead of fetching the root only once this entry has run. The waiting room's
// screen is the same page opened at "#sala".
import { render } from 'preact';

import './ui/styles.css';
import { CallScreenApp } from './app/CallScreenApp';
import { DesktopApp } from './app/DesktopApp';
import { installOwnValidation } from './ui/validation';

installOwnValidation();

const mount = document.getElementById('root');
if (mount) {
  mount.textContent = '';
  render(window.location.hash === '#sala' ? <CallScreenApp /> : <DesktopApp />, mount);
}
