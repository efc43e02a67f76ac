#include "core/app/background_work.h"

#include <iostream>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "core/db/server_backend.h"
#include "core/identity/page_session.h"
#include "core/identity/session.h"
#include "core/locale/practice_time.h"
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

namespace {

// Every page hears whether the server answers now, as soon as that changes (what it was at the
// first look, every page asks db_info for).
void tellConnection(Services& services, bool connected) {
  const std::optional<bool> was = std::exchange(services.serverConnectedTold, connected);
  if (!was || *was == connected) return;
  const std::string push =
      encodeValue(Value(Map{{"type", Value("server")}, {"connected", Value(connected)}}));
  for (identity::PageSession* page : services.pages) page->send(push);
}

// What became of a commit whose answer was lost, in the words every page shows.
void tellLostCommit(Services& services, const LostCommitOutcome& outcome) {
  const std::string at = locale::clockText(outcome.atMillis);
  const std::string message =
      outcome.saved
          ? "Se guardó lo que quedó sin respuesta del servidor del consultorio a las " + at + "."
          : "No se guardó lo que quedó sin respuesta del servidor del consultorio a las " + at +
                ": no llegó al servidor. Si todavía hace falta, hacelo de nuevo.";
  const std::string push = encodeValue(Value(Map{{"type", Value("commitOutcome")},
                                                 {"saved", Value(outcome.saved)},
                                                 {"message", Value(message)}}));
  for (identity::PageSession* page : services.pages) page->send(push);
}

}  // namespace

void followServer(Services& services) {
  if (services.server == nullptr) return;
  // A server that does not answer costs a connection attempt, so not on every tick; an attempt
  // gives up within two seconds, so one that started while the link was down does not hold up
  // the one that finds it back.
  constexpr auto kRetryEvery = std::chrono::seconds(1);
  ServerBackend& server = *services.server;
  try {
    if (!server.connected()) {
      // An attempt under way is advanced on every tick; a new one starts every second.
      const auto now = std::chrono::steady_clock::now();
      if (server.connecting() || now - services.lastServerAttempt >= kRetryEvery) {
        if (!server.connecting()) services.lastServerAttempt = now;
        server.reconnectWithoutWaiting();
      }
    }
    tellConnection(services, server.connected());
    if (server.connected()) {
      // The fate of a commit whose answer was lost is asked for first, and told, before the
      // changes it may be among are shown.
      while (std::optional<LostCommitOutcome> outcome = server.settleLostCommit()) {
        tellLostCommit(services, *outcome);
      }
      server.heartbeat();
      if (server.hasNews() && services.store != nullptr) services.store->catchUp();
      if (server.mustReload()) reloadFromServer(services);
    }
  } catch (const std::exception& e) {
    std::cerr << "quelvo: seguir al servidor: " << e.what() << '\n';
  }
  tellConnection(services, server.connected());
}

}  // namespace quelvo::app
