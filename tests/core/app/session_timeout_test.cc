#include "core/app/session_timeout.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/app/commands.h"
#include "core/store/json.h"
#include "core/store/store.h"
#include "testing/command_fixture.h"

namespace quelvo::app {
namespace {

constexpr int64_t kMinute = 60'000;

class SessionTimeoutTest : public CommandFixture {
 protected:
  SessionTimeoutTest() {
    clock.set(1772197200000);
    backend.putRow("orgs/local", R"({"name":"Consultorio","settings":{}})");
    putMembers({{.id = "u-desk"}});
    openStore();
    services.pages = {&page, &other};
    addIdentityCommands(*table);
    addStoreCommands(*table);
    noteInput(services, clock.nowMillis());
    EXPECT_EQ(call("signInWithPin", R"({"uid":"u-desk","pin":"1234"})"), R"({"ok":true})");
    pushes.clear();
  }

  identity::PageSession other;  // nobody signed in there
};

TEST_F(SessionTimeoutTest, ThirtyMinutesWithoutAKeyOrAClickSignThePageOut) {
  clock.advance(20 * kMinute);
  noteInput(services, clock.nowMillis());
  clock.advance(30 * kMinute - 1);
  EXPECT_EQ(signOutIdlePages(services, clock.nowMillis()), 0);
  EXPECT_EQ(page.memberId, "u-desk");
  clock.advance(1);
  EXPECT_EQ(signOutIdlePages(services, clock.nowMillis()), 1);
  EXPECT_EQ(page.memberId, "");
  EXPECT_EQ(page.signedInHere, "");  // a reload cannot bring the person back without a PIN
  EXPECT_EQ(pushes, std::vector<std::string>{R"({"type":"user","user":null,"idle":true})"});
  EXPECT_EQ(signOutIdlePages(services, clock.nowMillis()), 0);
}

TEST_F(SessionTimeoutTest, ThePracticesOwnTimeAndASignInCountAsUse) {
  store->commit({Write::updateFields("orgs/local", Map{{"settings.idleSignOutMinutes", 1}})});
  clock.advance(5 * kMinute);  // no key since the sign-in, long ago
  EXPECT_EQ(signOutIdlePages(services, clock.nowMillis()), 1);
  // Signing in again is using the program, though no key reached the window.
  ASSERT_EQ(call("signInWithPin", R"({"uid":"u-desk","pin":"1234"})"), R"({"ok":true})");
  clock.advance(kMinute - 1);
  EXPECT_EQ(signOutIdlePages(services, clock.nowMillis()), 0);
  clock.advance(1);
  EXPECT_EQ(signOutIdlePages(services, clock.nowMillis()), 1);
  // A setting that is not a whole number of minutes from 1 to 480 reads as the usual 30.
  for (const Value& odd : {Value(0), Value(1.5), Value("5"), Value(481)}) {
    store->commit({Write::updateFields("orgs/local", Map{{"settings.idleSignOutMinutes", odd}})});
    ASSERT_EQ(call("signInWithPin", R"({"uid":"u-desk","pin":"1234"})"), R"({"ok":true})");
    clock.advance(30 * kMinute - 1);
    EXPECT_EQ(signOutIdlePages(services, clock.nowMillis()), 0) << encodeValue(odd);
    clock.advance(1);
    EXPECT_EQ(signOutIdlePages(services, clock.nowMillis()), 1) << encodeValue(odd);
  }
}

// Once signed out the page's live reads show nothing new until the person is back.
TEST_F(SessionTimeoutTest, LiveReadsWaitForThePersonToComeBack) {
  ASSERT_EQ(call("store.watch",
                 R"({"id":1,"target":{"spec":{"collection":"orgs/local/professionals"}}})"),
            R"({"ok":null})");
  clock.advance(31 * kMinute);
  signOutIdlePages(services, clock.nowMillis());
  pushes.clear();
  store->commit({Write::set("orgs/local/professionals/p1", Map{{"lastName", "Gómez"}})});
  EXPECT_TRUE(pushes.empty());
  ASSERT_EQ(call("signInWithPin", R"({"uid":"u-desk","pin":"1234"})"), R"({"ok":true})");
  ASSERT_EQ(pushes.size(), 2u);  // the person, then what changed meanwhile
  EXPECT_NE(pushes[1].find("Gómez"), std::string::npos) << pushes[1];
}

}  // namespace
}  // namespace quelvo::app
