#include "core/app/background_work.h"

#include <iostream>
#include <set>
#include <string>

#include "core/db/server_backend.h"
#include "core/identity/page_session.h"
#include "core/identity/session.h"
#include "core/store/json.h"
#include "core/store/store.h"

namespace quelvo::app {

bool hasBackgroundWork(const Services& services) {
  return services.store != nullptr && services.store->hasBackgroundLoad();
}

bool runBackgroundWork(Services& services, std::chrono::microseconds budget) {
  if (services.store == nullptr) return false;
  return services.store->loadSome(budget);
}

void reloadFromServer(Services& services) {
  if (services.server == nullptr) return;
  services.server->followFromNow();  // a failure leaves it all for the next tick
  std::set<identity::PageSession*> pages = services.pages;
  const std::string reload = encodeValue(Value(Map{{"type", Value("reload")}}));
  for (identity::PageSession* page : pages) {
    page->endWatches();
    identity::endSession(*page);
    page->send(reload);
  }
  services.store.reset();
}

void followServer(Services& services) {
  if (services.server == nullptr) return;
  // A server that does not answer costs a connection attempt, so not on every tick.
  constexpr auto kRetryEvery = std::chrono::seconds(3);
  ServerBackend& server = *services.server;
  try {
    if (!server.connected()) {
      // An attempt under way is advanced on every tick; a new one starts every few seconds.
      const auto now = std::chrono::steady_clock::now();
      if (!server.connecting() && now - services.lastServerAttempt < kRetryEvery) return;
      if (!server.connecting()) services.lastServerAttempt = now;
      if (!server.reconnectWithoutWaiting()) return;
    }
    if (server.hasNews() && services.store != nullptr) services.store->catchUp();
    if (server.mustReload()) reloadFromServer(services);
  } catch (const std::exception& e) {
    std::cerr << "quelvo: seguir al servidor: " << e.what() << '\n';
  }
}

}  // namespace quelvo::app
