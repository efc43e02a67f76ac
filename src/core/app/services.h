// Services: the process-wide state the commands work on. The host builds one at start-up and
// keeps it for the whole run; the page's `boot` command (re)opens the store in it. Subsystems
// that keep in-memory state (the PIN lockout table, the sign-in registry) hang it here.
// Single-threaded: the core's thread.
#ifndef QUELVO_CORE_APP_SERVICES_H_
#define QUELVO_CORE_APP_SERVICES_H_

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "core/app/file_choices.h"
#include "core/base/clock.h"
#include "core/db/server_settings.h"
#include "core/identity/pin_lockout.h"

namespace quelvo {
class LocalDb;
class ServerBackend;
class Store;
class StoreBackend;
}  // namespace quelvo

namespace quelvo::identity {
struct PageSession;
}  // namespace quelvo::identity

namespace quelvo::app {

class Platform;

struct Services {
  Clock* clock = nullptr;        // not owned; never null once built
  LocalDb* db = nullptr;         // not owned; null in tests that need no file
  Platform* platform = nullptr;  // not owned; null where the host offers no platform
  std::shared_ptr<Store> store;  // opened by `boot`; null before
  // Where `boot` opens the store when set (the practice's server, tests); otherwise `db`. Not
  // owned.
  StoreBackend* storeBackend = nullptr;
  // The practice's PostgreSQL server when its data are there (then also `storeBackend`); null on
  // the local file. Not owned.
  ServerBackend* server = nullptr;
  // The server was named for this run only (quelvo --server): nothing about it is written.
  bool serverForThisRunOnly = false;
  // The server servidor.json names, kept by an earlier version that verified nothing: no
  // connection is made to it until a person at this computer accepts the certificate it shows
  // (`boot` fails with "server-not-accepted"; db_server_shown, db_server_accept).
  std::optional<ServerSettings> serverToAccept;
  // When followServer last tried to connect again, and what it last saw of the connection
  // (nothing yet).
  std::chrono::steady_clock::time_point lastServerAttempt;
  std::optional<bool> serverConnectedTold;
  // Wrong PINs per member, for the whole run: a reload of the page must not reset them.
  identity::PinLockout pinLockout;
  // The last key pressed or click made in the program's windows (milliseconds since the epoch):
  // sessions close after the practice's time without one (app/session_timeout.h).
  int64_t lastInputMillis = 0;
  // The files chosen in the program's dialogs, by their one-time tokens, and those written.
  FileChoices fileChoices;
  // Every page the host shows, registered for its web view's life (not owned): restoring a
  // copy signs them all out.
  std::set<identity::PageSession*> pages;
  // The demonstration practice (quelvo --demo) is open: `boot` says so, and the sign-in screen
  // shows each person's PIN from `demoPins` (member id to PIN). Never set on a practice's data.
  bool demo = false;
  std::map<std::string, std::string> demoPins;
  // Opens (or brings to the front) the waiting room's screen in a second window of this
  // program; empty where the host has none.
  std::function<void()> openCallScreen;
};

}  // namespace quelvo::app

#endif  // QUELVO_CORE_APP_SERVICES_H_
