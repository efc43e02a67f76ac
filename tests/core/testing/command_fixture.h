// The command table as the host drives it: the services over the fixture's fake clock, a table
// holding the rows the test adds (or every row, useWholeTable), and one page of the program
// whose pushes are kept in order. `call` sends a command as that page does and answers the
// reply's text; `ok` answers the value of an ok reply; `invalid` and `denied` write the table's
// refusals.
//
// CommandsOver<Base> puts this over any fixture, or any one computer of a test, with a Clock
// `clock`; what Base holds (a data folder, its database) outlives the store and the page.
// CommandFixture puts it over a memory backend: the test puts its rows there
// (testing/small_practice.h) and then opens the store on it directly (openStore) or lets `boot`
// open it, as the host does. PracticeCommandFixture puts it over the appointment book's practice
// (appointments/practice_fixture.h), its store shared with the services and the change trigger
// running, as after a boot. It needs the app/ library: only the programs of app/ and above
// include it. Single-threaded, as the core is.
#ifndef QUELVO_TESTS_CORE_TESTING_COMMAND_FIXTURE_H_
#define QUELVO_TESTS_CORE_TESTING_COMMAND_FIXTURE_H_

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "appointments/practice_fixture.h"
#include "core/app/command_table.h"
#include "core/app/commands.h"
#include "core/app/services.h"
#include "core/appointments/change_trigger.h"
#include "core/identity/page_session.h"
#include "core/store/json.h"
#include "core/store/memory_backend.h"
#include "core/store/store.h"
#include "testing/fake_clock.h"
#include "testing/small_practice.h"

namespace quelvo::app {

template <typename Base>
class CommandsOver : public Base {
 public:
  // Base is built from `args` (a test fixture from nothing).
  template <typename... Args>
  explicit CommandsOver(Args&&... args) : Base(std::forward<Args>(args)...) {
    services.clock = &this->clock;
    page.push = [this](const std::string& json) { pushes.push_back(json); };
  }

  std::string call(std::string_view name, std::string_view args = "{}") {
    return table->call(page, name, args);
  }
  // The value a call answered; an error reply fails the test and reads as null.
  Value ok(std::string_view name, std::string_view args = "{}") {
    const std::string reply = call(name, args);
    const Map decoded = decodeDocument(reply);
    const Value* answer = decoded.find("ok");
    EXPECT_NE(answer, nullptr) << name << ": " << reply;
    return answer != nullptr ? *answer : Value();
  }
  // Every row of the program's table, instead of the rows the test adds.
  void useWholeTable() { table = buildCommandTable(services); }

  Services services;
  std::unique_ptr<CommandTable> table = std::make_unique<CommandTable>(services);
  identity::PageSession page;
  std::vector<std::string> pushes;
};

// What a command test on a memory backend starts from.
struct ClockAndMemoryBackend : public ::testing::Test {
  quelvo::testing::FakeClock clock;
  MemoryBackend backend;
};

class CommandFixture : public CommandsOver<ClockAndMemoryBackend> {
 protected:
  CommandFixture() { services.storeBackend = &backend; }

  // A store open on the backend, as `boot` leaves it but without booting: no holidays seeded,
  // no change trigger.
  void openStore() {
    store = std::make_shared<Store>(clock);
    store->open(backend);
    services.store = store;
  }
  // `boot` opens the store on the backend, as the host's first call does; fails the test unless
  // it answers ok.
  void boot() {
    const std::string reply = call("boot");
    EXPECT_EQ(reply.rfind(R"({"ok":)", 0), 0u) << reply;
    store = services.store;
  }
  // Members with their PIN records, as rows the backend holds from the start.
  void putMembers(std::initializer_list<quelvo::testing::MemberSpec> specs) {
    quelvo::testing::putRows(backend, quelvo::testing::members(specs));
  }

  std::shared_ptr<Store> store;  // once open
};

class PracticeCommandFixture : public CommandsOver<quelvo::testing::PracticeFixture> {
 protected:
  PracticeCommandFixture() {
    services.store = std::shared_ptr<Store>(&store, [](Store*) {});  // the fixture owns it
  }
  ~PracticeCommandFixture() override { stopTrigger(); }

  std::function<void()> stopTrigger = appointments::startAppointmentChangeTrigger(store);
};

// The error replies of the table, as text; `message` as it stands in JSON (quotes escaped).
inline std::string errorReply(std::string_view code, std::string_view message) {
  return R"({"error":{"code":")" + std::string(code) + R"(","message":")" + std::string(message) +
         R"("}})";
}
inline std::string invalid(std::string_view message) {
  return errorReply("invalid-argument", message);
}
inline std::string denied(std::string_view message) {
  return errorReply("permission-denied", message);
}

}  // namespace quelvo::app

#endif  // QUELVO_TESTS_CORE_TESTING_COMMAND_FIXTURE_H_
