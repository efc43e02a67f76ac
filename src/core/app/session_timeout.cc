/*
 * Keeps the time of the latest input, shared by all the pages, and ends the session of each
 * signed-in page whose idle time has run out, then refreshes the live reads.
 */
#include "core/app/session_timeout.h"

#include <algorithm>
#include <iostream>

#include "core/app/commands.h"
#include "core/identity/page_session.h"
#include "core/identity/session.h"
#include "core/practice/practice_settings.h"
#include "core/store/store.h"

namespace quelvo::app {

void noteInput(Services& services, int64_t nowMillis) {
  services.lastInputMillis = std::max(services.lastInputMillis, nowMillis);
}

int signOutIdlePages(Services& services, int64_t nowMillis) {
  if (!services.store) return 0;
  int signedOut = 0;
  try {
    const int64_t idleMillis = int64_t{practice::idleSignOutMinutes(*services.store)} * 60 * 1000;
    for (identity::PageSession* page : services.pages) {
      if (page->memberId.empty()) continue;
      // A sign-in counts as use: with 30 minutes allowed, last input at 9:20 and sign-in at 10:00,
      // the page stays until 10:30.
      const int64_t usedAt = std::max(services.lastInputMillis, page->signedInAt);
      if (nowMillis - usedAt < idleMillis) continue;
      identity::endIdleSession(*page);
      refreshLiveReads(services, *page);
      ++signedOut;
    }
  } catch (const std::exception& e) {
    std::cerr << "quelvo: no pude cerrar las sesiones sin uso: " << e.what() << '\n';
  }
  return signedOut;
}

}  // namespace quelvo::app
