// The `boot` row: what the page asks once it has loaded. Each boot opens a fresh store on the
// database, so a reload (and the reload that follows restoring a copy) sees exactly what the
// file holds; the large collections then load in the background (core/app/background_work.h). Then
// the appointment change trigger starts, the page's session is restored, the holiday calendar is
// brought up to date once the practice exists, and the page learns which stage to show. With
// the practice on a server that cannot be reached, boot fails with the code "server-unavailable".
#include <memory>

#include "core/activity/activity_recorder.h"
#include "core/app/commands.h"
#include "core/appointments/change_trigger.h"
#include "core/appointments/holiday_seed.h"
#include "core/appointments/store_layout.h"
#include "core/base/store_error.h"
#include "core/db/connection_slot.h"
#include "core/db/local_db.h"
#include "core/db/server_backend.h"
#include "core/db/server_settings.h"
#include "core/identity/members.h"
#include "core/identity/pin_upgrade.h"
#include "core/identity/session.h"
#include "core/practice/practice_setup.h"
#include "core/store/json.h"
#include "core/store/store.h"

namespace quelvo::app {
namespace {

WireType roleShape() {
  return wire::named("Role", wire::literals({"ADMIN", "SECRETARIA", "MEDICO"}));
}

WireType currentUserShape() {
  return wire::record(
      "CurrentUser",
      {wire::field("uid", wire::text()), wire::field("email", wire::text()),
       wire::field("displayName", wire::text()),
       wire::field("claims", wire::record({wire::field("orgId", wire::text()),
                                           wire::field("role", roleShape()),
                                           wire::optionalField("professionalId", wire::text())}))});
}

WireType bootResultShape() {
  return wire::record(
      "BootResult",
      {wire::field("practiceExists", wire::boolean()), wire::field("hasOwner", wire::boolean()),
       wire::field("user", wire::nullable(currentUserShape())),
       wire::field("practiceName", wire::nullable(wire::text())),
       wire::field("demo", wire::boolean(),
                   "The demonstration practice (quelvo --demo) is open.")});
}

StoreBackend& storeBackend(const Services& services) {
  if (services.storeBackend != nullptr) return *services.storeBackend;
  if (services.db != nullptr) return *services.db;
  throw HostError(ConnectionSlot::kClosedMessage);
}

Value practiceName(const Store& store) {
  DocumentPtr practice = store.get(practice::kPracticePath);
  const Value* name = practice ? practice->find("name") : nullptr;
  return name != nullptr && name->isString() ? *name : Value(nullptr);
}

struct BootArgs {
  std::string uid;  // the page's "qv-local-uid"; empty when it has none
};

Value boot(CommandContext& context, const BootArgs& args) {
  Services& services = context.services;

  // The old page's subscriptions and the old store (with the trigger listening to it) go first:
  // nothing may keep answering from data the file no longer holds. Another page of this program
  // (the waiting room's screen in a second window) reads that store too: it starts again on the
  // new one.
  context.page.endWatches();
  const std::string reload = encodeValue(Value(Map{{"type", Value("reload")}}));
  for (identity::PageSession* other : services.pages) {
    if (other == &context.page || other->watches.empty()) continue;
    other->endWatches();
    other->send(reload);
  }
  services.store.reset();
  if (services.serverToAccept) throw StoreError("server-not-accepted", kNotAcceptedMessage);
  auto store = std::make_shared<Store>(*services.clock);
  // Declared before the first read, so no collection is read in a way it must not be.
  appointments::declareStoreLayout(*store);
  try {
    // A store loaded afresh from the server follows its changes from now on: whatever it missed
    // while none was open (a restore, trimmed change rows) is in what it loads.
    if (services.server != nullptr && services.server->connected()) {
      services.server->followFromNow();
    }
    store->open(storeBackend(services));
  } catch (const HostError& e) {
    // The practice's server out of reach is a wait, not a fault: the page says so and boots
    // again once the connection is back.
    if (services.server != nullptr) throw StoreError("server-unavailable", e.what());
    throw;
  }
  appointments::loadLargeCollectionsInBackground(*store);
  activity::declareActivityLayout(*store);
  activity::ActivityRecorder::attachTo(*store);
  services.store = store;
  // PIN records of an earlier version become today's at the first start that finds them.
  identity::upgradeLegacyPinRecords(*store);

  // The trigger is a listener of this store and ends with it; its stop handle is not needed.
  appointments::startAppointmentChangeTrigger(*store);
  identity::restoreSession(*store, context.page, args.uid);
  const bool practiceExists = practice::practiceExists(*store);
  if (practiceExists) appointments::seedHolidays(*store, context.now());

  return Value(Map{{"practiceExists", Value(practiceExists)},
                   {"hasOwner", Value(identity::hasOwner(*store))},
                   {"user", identity::currentUserOf(*store, context.page)},
                   {"practiceName", practiceName(*store)},
                   {"demo", Value(services.demo)}});
}

// The waiting room's screen: it reads the store the program already has open (the main window's,
// when it shows in a second window), and opens it only when it is the program's one window.
// Nobody signs in on it; it reads only the calls.
Value callScreenBoot(CommandContext& context, const NoArgs&) {
  if (context.services.store == nullptr) boot(context, BootArgs{});
  return Value(Map{{"practiceName", practiceName(*context.services.store)}});
}

}  // namespace

void addBootCommands(CommandTable& table) {
  table.add(Row<NoArgs>{
      .name = "callScreenBoot",
      .result = wire::record({wire::field("practiceName", wire::nullable(wire::text()))}),
      .access = Access::anyone(),
      .run = callScreenBoot,
  });
  table.add(Row<BootArgs>{
      .name = "boot",
      .result = bootResultShape(),
      .access = Access::anyone(),
      .args = {Arg<BootArgs>("uid", &BootArgs::uid).optional()},
      .run = boot,
  });
}

}  // namespace quelvo::app
