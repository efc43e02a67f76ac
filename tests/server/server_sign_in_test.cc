// Wrong PINs tried on two computers sharing one server count towards one lockout, whose end is
// by the server's clock: no computer's clock lifts it or stretches it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/base/store_error.h"
#include "core/db/server_backend.h"
#include "core/identity/member.h"
#include "core/identity/page_session.h"
#include "core/identity/pin.h"
#include "core/identity/pin_lockout.h"
#include "core/identity/sign_in.h"
#include "core/store/store.h"
#include "server_test_support.h"
#include "testing/fake_clock.h"

namespace quelvo {
namespace {

class ServerSignInTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QUELVO_NEEDS_SERVER();
    params = testing::freshDatabase();
    for (int i = 0; i < 2; ++i) {
      backends[i] = std::make_unique<ServerBackend>(params);
      stores[i] = std::make_unique<Store>(clock);
      stores[i]->open(*backends[i]);
    }
    stores[0]->commit(
        {Write::set(
             identity::memberPath("u-ana"),
             Map{{"email", ""}, {"fullName", "Ana Paz"}, {"role", "SECRETARIA"}, {"active", true}}),
         Write::set(identity::pinRecordPath("u-ana"),
                    Map{{"hash", identity::pinHash("u-ana", "1234")}})});
  }

  // The seconds a lock message names, to the ten (the server's clock runs on while the test
  // does); -1 for any other answer.
  static int lockedFor(const std::string& reply) {
    const std::string prefix = "Demasiados intentos. Esperá ";
    if (reply.rfind(prefix, 0) != 0) return -1;
    const int seconds = std::stoi(reply.substr(prefix.size()));
    return seconds >= 25 && seconds <= 30 ? 30 : seconds;
  }

  // Time passing on the server, faster: the lock's end written as a moment it has passed.
  void endLockOnTheServer() {
    const int64_t past = *backends[0]->keeperClockMillis() - 1;
    stores[0]->commit({Write::set(identity::pinRecordPath("u-ana"),
                                  Map{{"lockedUntil", Value(past)}}, /*merge=*/true)});
  }

  // Signs in on computer `i`, each with its own lockout table and page: "true", "false" or the
  // refusal's message.
  std::string signIn(int i, const char* pin) {
    try {
      return identity::signInWithPin(*stores[i], lockouts[i], pages[i], "u-ana", pin) ? "true"
                                                                                      : "false";
    } catch (const StoreError& e) {
      return e.what();
    }
  }

  ServerParams params;
  testing::FakeClock clock;
  std::unique_ptr<ServerBackend> backends[2];
  std::unique_ptr<Store> stores[2];
  identity::PinLockout lockouts[2];
  identity::PageSession pages[2];
};

TEST_F(ServerSignInTest, WrongPinsOnTwoComputersAddUpToOneLockout) {
  for (int i = 0; i < 3; ++i) EXPECT_EQ(signIn(0, "0000"), "false") << i;
  EXPECT_EQ(signIn(1, "0000"), "false");
  EXPECT_EQ(identity::lockoutSecondsLeft(*stores[1], clock.nowMillis(), "u-ana"), 0);
  EXPECT_EQ(signIn(1, "0000"), "false");  // the fifth in all: the lock starts

  clock.advance(200);
  EXPECT_EQ(lockedFor(signIn(0, "1234")), 30);  // computer A tried only three
  EXPECT_EQ(lockedFor(signIn(1, "1234")), 30);
  EXPECT_EQ(identity::lockoutSecondsLeft(*stores[0], "u-ana") / 10, 3);
  EXPECT_TRUE(pages[0].memberId.empty());

  // A computer whose clock runs an hour ahead (or behind) still finds the lock as the server
  // measures it.
  clock.advance(3'600'000);
  EXPECT_EQ(lockedFor(signIn(1, "1234")), 30);
  clock.advance(-7'200'000);
  EXPECT_EQ(lockedFor(signIn(0, "1234")), 30);

  // The lock ends when the server's clock passes it.
  endLockOnTheServer();
  EXPECT_EQ(signIn(0, "0000"), "false");
  EXPECT_EQ(signIn(0, "1234"), "true");  // and the right PIN ends the count for both
  EXPECT_EQ(pages[0].memberId, "u-ana");
  for (int i = 0; i < 4; ++i) EXPECT_EQ(signIn(1, "0000"), "false") << i;
  EXPECT_EQ(identity::lockoutSecondsLeft(*stores[1], "u-ana"), 0);
  EXPECT_EQ(signIn(1, "1234"), "true");
}

TEST_F(ServerSignInTest, TheLocksEndIsTheServersTimeWhateverTheComputersClock) {
  clock.advance(3'600'000);  // this computer runs an hour ahead
  for (int i = 0; i < 5; ++i) signIn(0, "0000");
  const int64_t serverNow = *backends[0]->keeperClockMillis();
  const DocumentPtr record = stores[1]->get(identity::pinRecordPath("u-ana"));
  const int64_t until = static_cast<int64_t>(record->find("lockedUntil")->asNumber());
  EXPECT_GE(until, serverNow + 29'000);
  EXPECT_LE(until, serverNow + 30'000);
}

TEST_F(ServerSignInTest, WithoutTheServerPinsAreCheckedAndCountedHere) {
  EXPECT_EQ(signIn(0, "0000"), "false");  // one counted on the server
  testing::cluster("stop");
  for (int i = 0; i < 3; ++i) EXPECT_EQ(signIn(0, "0000"), "false") << i;
  EXPECT_EQ(signIn(0, "0000"), "false");  // the fifth: this computer locks the member
  EXPECT_EQ(signIn(0, "1234"), "Demasiados intentos. Esperá 30 segundos.");
  clock.advance(30'000);
  EXPECT_EQ(signIn(0, "1234"), "true");  // people still sign in to read what it holds
  EXPECT_EQ(pages[0].memberId, "u-ana");
  testing::cluster("start");
}

}  // namespace
}  // namespace quelvo
