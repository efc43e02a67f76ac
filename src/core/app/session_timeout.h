// Session timeout: a session left open on a shared computer closes by itself. Whenever a page has
// had a member signed in for the practice's "Cerrar la sesión tras … minutos sin uso" (30 unless
// set) since the later of their sign-in and the last key pressed or click made in the program's
// windows, the page is signed out and told it was for being idle (identity::endIdleSession), so
// it can keep an open dialog's typing for the same person. The host reports the keys and clicks
// and asks for the check every few seconds. Single-threaded: the core's thread.
#ifndef QUELVO_CORE_APP_SESSION_TIMEOUT_H_
#define QUELVO_CORE_APP_SESSION_TIMEOUT_H_

#include <cstdint>

#include "core/app/services.h"

namespace quelvo::app {

// A key or a click in one of the program's windows, at `nowMillis`.
void noteInput(Services& services, int64_t nowMillis);

// Signs out every page idle for the practice's time at `nowMillis`; answers how many.
int signOutIdlePages(Services& services, int64_t nowMillis);

}  // namespace quelvo::app

#endif  // QUELVO_CORE_APP_SESSION_TIMEOUT_H_
