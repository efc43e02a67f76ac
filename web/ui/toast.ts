// Short messages at the bottom of the window. Any code may raise one; the single ToastHost at the
// root shows it. A window event keeps raisers free of any reference to the host.

export const TOAST_EVENT = 'qv-toast';
export const TOAST_MS = 3200;

export function showToast(text: string): void {
  window.dispatchEvent(new CustomEvent<string>(TOAST_EVENT, { detail: text }));
}
