// Answers the program's own file dialogs (Qt's, on the test display) the way a person would:
// waits for the dialog window by its title, gives it the keyboard, types the full path into
// the file-name field and presses Enter. Needs xdotool (scripts/setup.sh installs it).
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { button } from './shell_steps.mjs';

const exec = promisify(execFile);

export async function answerFileDialog(title, path, { timeoutMs = 20_000 } = {}) {
  const deadline = Date.now() + timeoutMs;
  let window = '';
  while (!window) {
    if (Date.now() > deadline) throw new Error(`no aparece el diálogo «${title}»`);
    const found = await exec('xdotool', ['search', '--onlyvisible', '--name', `^${title}$`]).catch(() => ({ stdout: '' }));
    window = found.stdout.trim().split('\n')[0] ?? '';
    if (!window) await new Promise((done) => setTimeout(done, 150));
  }
  await exec('xdotool', ['windowfocus', '--sync', window]);
  // The file-name field has the focus when the dialog opens.
  await exec('xdotool', ['key', '--clearmodifiers', 'ctrl+a']);
  await exec('xdotool', ['type', '--delay', '5', path]);
  await exec('xdotool', ['key', 'Return']);
}

// Presses the button that opens a file dialog. The press goes through the page itself, not as a
// synthesised mouse event: while the system's dialog is open the window may not acknowledge
// input, and a mouse event would then wait for the dialog the test has not answered yet.
export async function pressForDialog(app, label) {
  const target = await button(app, label);
  await target.evaluate((element) => element.click());
}
