// Background work: what the core does while the page is quiet. After a boot that is loading the
// large collections into memory, so the first agenda does not wait for them; a command that needs
// one of them before its load has ended reads what it asks for through the database's lookups
// where it can (a day's appointments), and the rest of the collection at once otherwise. The host
// runs this work in short slices between commands. Single-threaded: the core's thread, between
// commands.
#ifndef QUELVO_CORE_APP_BACKGROUND_WORK_H_
#define QUELVO_CORE_APP_BACKGROUND_WORK_H_

#include <chrono>

#include "core/app/services.h"

namespace quelvo::app {

bool hasBackgroundWork(const Services& services);

// Works for about `budget`; answers whether work remains. Never throws: a failed part is
// written to standard error and dropped.
bool runBackgroundWork(Services& services, std::chrono::microseconds budget);

// With the practice on a server: reconnects without waiting when the connection was lost (an
// attempt at most every second), listens for a silent link (ServerBackend::heartbeat), tells
// every page what became of a commit whose answer was lost ({"type": "commitOutcome", "saved",
// "message"}) and applies what other computers committed, so the open screens update; every
// page hears when the server stops or starts answering ({"type": "server", "connected"}).
// Called often by the host's timer. Never throws: a failure is written to standard error.
void followServer(Services& services);

// When the server's data were replaced (a restore on another computer) or the change rows this
// computer lacks were trimmed: every page is signed out for good and told to reload
// ({"type": "reload"}), and the store is dropped, so the next boot loads it from the server.
void reloadFromServer(Services& services);

}  // namespace quelvo::app

#endif  // QUELVO_CORE_APP_BACKGROUND_WORK_H_
