// System opener: hands a link to the program the system opens it with (the browser for a
// WhatsApp chat, the mail program for "mailto:") and tells whether that program reports that
// it opened it, so a notice counts as sent only when it really left. On Linux that is
// xdg-open's exit status, looked up on PATH (tests put a stand-in first there); on Windows the
// shell's answer through QDesktopServices. Main thread only.
#ifndef QUELVO_HOST_SYSTEM_OPENER_H_
#define QUELVO_HOST_SYSTEM_OPENER_H_

class QString;

namespace quelvo::host {

// `link` is a URL already checked and encoded; it reaches the opener exactly as given. True when
// the system's handler reports success. xdg-open that is still running after a few
// seconds has started the program in the foreground (a desktop without its own opener runs the
// browser itself): that counts as opened, and the program is left running. The window keeps
// drawing meanwhile.
bool openWithSystem(const QString& link);

}  // namespace quelvo::host

#endif  // QUELVO_HOST_SYSTEM_OPENER_H_
