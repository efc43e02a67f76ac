// Links to the web, mail, phone, SMS and WhatsApp open in the system's own applications, never
// inside the window (the host refuses to navigate the page anywhere else anyway).

const OUTSIDE_SCHEMES = /^(https?|mailto|tel|sms|whatsapp):/i;

export function opensOutside(href: string): boolean {
  return OUTSIDE_SCHEMES.test(href);
}

/** Installs the page-wide interception; the returned function removes it. `open` asks the host
 *  to open an address outside; its outcome is not reported to anyone. */
export function interceptExternalLinks(open: (url: string) => void): () => void {
  const onClick = (event: MouseEvent) => {
    if (event.defaultPrevented) return;
    const target = event.target;
    if (!(target instanceof Element)) return;
    const link = target.closest('a[href], area[href]');
    if (link === null) return;
    // the literal attribute, not the resolved address: relative links and fragments stay here
    const href = link.getAttribute('href') ?? '';
    if (!opensOutside(href)) return;
    event.preventDefault();
    open(href);
  };
  window.addEventListener('click', onClick, true);

  const pageOpen = window.open;
  window.open = (url?: string | URL) => {
    if (url !== undefined && String(url) !== '') open(String(url));
    return null;
  };

  return () => {
    window.removeEventListener('click', onClick, true);
    window.open = pageOpen;
  };
}
