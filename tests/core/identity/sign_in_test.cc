/*
 * Covers signing in with a PIN, resetting it, changing one's own, and creating the first owner. A
 * wrong PIN at sign-in answers false, while a lock or a member who may not enter throws a code and
 * message. Success shows on the page and as a pushed user. Wrong PINs are counted per member
 * across sign-in and changeMyPin, and the fixture's clock is moved by hand to run through the
 * locks.
 */
#include "core/identity/sign_in.h"

#include <gtest/gtest.h>

#include "core/identity/members.h"
#include "identity/identity_fixture.h"

namespace quelvo::identity {
namespace {

using testing::MemberSpec;

class SignInTest : public testing::IdentityFixture {
 protected:
  SignInTest() { addMember({.id = "u-ana", .fullName = "Ana Paz", .pin = "1234"}); }

  bool signIn(const char* pin) { return signInWithPin(store, lockout, page, "u-ana", pin); }
  // Drops the bool, so "ok" would mean only that nothing was thrown, not that the PIN was right.
  // Use it for refusals.
  std::string signInOutcome(const char* pin) {
    return outcome([&] { signIn(pin); });
  }
};

TEST_F(SignInTest, RightPinSignsInAndPushesTheUser) {
  EXPECT_TRUE(signIn("1234"));
  EXPECT_EQ(page.memberId, "u-ana");
  EXPECT_EQ(page.signedInHere, "u-ana");
  ASSERT_EQ(pushes.size(), 1u);
  EXPECT_EQ(pushes[0], R"({"type":"user","user":{"uid":"u-ana","email":"","displayName":"Ana Paz",)"
                       R"("claims":{"orgId":"local","role":"SECRETARIA"}}})");
}

TEST_F(SignInTest, WrongPinAnswersFalseAndSignsNobodyIn) {
  EXPECT_FALSE(signIn("4321"));
  EXPECT_TRUE(page.memberId.empty());
  EXPECT_TRUE(pushes.empty());
}

TEST_F(SignInTest, FiveWrongPinsLockForThirtySecondsEvenForTheRightPin) {
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(signIn("0000")) << i;
  EXPECT_EQ(lockoutSecondsLeft(lockout, clock.nowMillis(), "u-ana"), 0);
  EXPECT_FALSE(signIn("0000"));  // the fifth: still false, and the lock starts

  // 29.8 seconds are left and are rounded up to 30. While the lock runs, the right PIN and a wrong
  // one get the same answer.
  clock.advance(200);
  EXPECT_EQ(signInOutcome("1234"), "resource-exhausted Demasiados intentos. Esperá 30 segundos.");
  clock.advance(29'300);  // 29.5 s after the lock started
  EXPECT_EQ(signInOutcome("0000"), "resource-exhausted Demasiados intentos. Esperá 1 segundos.");
  EXPECT_EQ(lockoutSecondsLeft(lockout, clock.nowMillis(), "u-ana"), 1);
  EXPECT_TRUE(page.memberId.empty());

  clock.advance(500);  // the lock is over: the right PIN enters
  EXPECT_TRUE(signIn("1234"));
}

TEST_F(SignInTest, EachFurtherFiveWrongPinsLockLongerUntilARightPin) {
  // 30 s, 2 min, 10 min, then an hour for each further five.
  for (int64_t seconds : {30, 120, 600, 3600, 3600}) {
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(signIn("0000")) << seconds << " " << i;
    EXPECT_EQ(lockoutSecondsLeft(store, "u-ana"), 0);
    EXPECT_FALSE(signIn("0000"));
    EXPECT_EQ(lockoutSecondsLeft(store, "u-ana"), seconds);
    // Stops exactly at the end of the lock, where attempts are taken and counted again.
    clock.advance(seconds * 1000);
  }
  EXPECT_TRUE(signIn("1234"));  // the count and the steps start again
  for (int i = 0; i < 5; ++i) signIn("0000");
  EXPECT_EQ(lockoutSecondsLeft(store, "u-ana"), 30);
}

TEST_F(SignInTest, ALongLockSaysItsMinutesOrItsHour) {
  // signIn throws while a lock is running, so the clock must be past the previous lock before this
  // is called again.
  auto lockFor = [&](int times) {
    for (int i = 0; i < 5 * times; ++i) signIn("0000");
  };
  lockFor(1);
  clock.advance(30'000);
  lockFor(1);  // the second lock: 2 minutes
  EXPECT_EQ(signInOutcome("1234"), "resource-exhausted Demasiados intentos. Esperá 2 minutos.");
  // 120 - 61 leaves 59 seconds, and under a minute the message goes back to seconds. The 59,000 ms
  // after it end this second lock.
  clock.advance(61'000);
  EXPECT_EQ(signInOutcome("1234"), "resource-exhausted Demasiados intentos. Esperá 59 segundos.");
  clock.advance(59'000);
  lockFor(1);
  // The third lock is 10 minutes. After 540 seconds exactly 60 are left, which reads as "1 minuto"
  // and not as 60 seconds.
  clock.advance(600'000 - 60'000);
  EXPECT_EQ(signInOutcome("1234"), "resource-exhausted Demasiados intentos. Esperá 1 minuto.");
  clock.advance(60'000);
  lockFor(1);
  EXPECT_EQ(signInOutcome("1234"), "resource-exhausted Demasiados intentos. Esperá 1 hora.");
}

TEST_F(SignInTest, AClockSetBackCannotStretchALock) {
  for (int i = 0; i < 5; ++i) signIn("0000");
  // By its timestamps the lock would now have an hour and 30 seconds to go; what is left is capped
  // at the length of the lock.
  clock.set(clock.nowMillis() - 3'600'000);
  EXPECT_EQ(signInOutcome("1234"), "resource-exhausted Demasiados intentos. Esperá 30 segundos.");
}

TEST_F(SignInTest, RightPinClearsTheCount) {
  for (int i = 0; i < 4; ++i) signIn("0000");
  EXPECT_TRUE(signIn("1234"));
  // Four and four make eight wrong PINs, enough for a lock had the right one in between not reset
  // the count.
  for (int i = 0; i < 4; ++i) signIn("0000");
  EXPECT_EQ(lockoutSecondsLeft(lockout, clock.nowMillis(), "u-ana"), 0);
}

TEST_F(SignInTest, ALockIsPerMember) {
  addMember({.id = "u-beto", .fullName = "Beto", .pin = "5555"});
  for (int i = 0; i < 5; ++i) signIn("0000");
  EXPECT_TRUE(signInWithPin(store, lockout, page, "u-beto", "5555"));
}

TEST_F(SignInTest, PinResetEndsARunningLock) {
  for (int i = 0; i < 5; ++i) signIn("0000");
  // The reset replaces the PIN and drops the lock together. The old PIN then answers false like
  // any wrong one, instead of being refused for a lock.
  setMemberPin(store, lockout, "u-ana", "9876");
  EXPECT_EQ(lockoutSecondsLeft(lockout, clock.nowMillis(), "u-ana"), 0);
  EXPECT_FALSE(signIn("1234"));
  EXPECT_TRUE(signIn("9876"));
}

TEST_F(SignInTest, PinResetOfAMissingMemberIsRefused) {
  EXPECT_EQ(outcome([&] { setMemberPin(store, lockout, "u-nadie", "1234"); }),
            "not-found Esa persona no existe.");
  EXPECT_EQ(outcome([&] { setMemberPin(store, lockout, "u-ana", "12"); }),
            "invalid-argument El PIN tiene que tener 4 números.");
}

TEST_F(SignInTest, MembersWhoCannotSignInAreRefused) {
  addMember({.id = "u-baja", .fullName = "De Baja", .active = false});
  addMember({.id = "u-sinpin", .fullName = "Sin PIN", .pin = std::nullopt});
  // Inactive, without a PIN, unknown, or an id with a slash: the four get one and the same
  // message, so the answer doesn't tell which ids exist.
  for (const char* id : {"u-baja", "u-sinpin", "u-nadie", "a/b"}) {
    EXPECT_EQ(outcome([&] { signInWithPin(store, lockout, page, id, "1234"); }),
              "permission-denied Esa persona no puede ingresar.")
        << id;
  }
  EXPECT_TRUE(page.memberId.empty());
}

TEST_F(SignInTest, ChangeMyPinCountsWrongCurrentPinsInTheSameRecord) {
  // The current PIN is right here, yet nobody is signed in on the page, and that is refused first.
  EXPECT_EQ(outcome([&] { changeMyPin(store, page, "1234", "5678"); }),
            "permission-denied Ingresá primero.");
  ASSERT_TRUE(signIn("1234"));
  EXPECT_FALSE(signIn("0000"));  // one wrong at the keypad, four in "Mi PIN": locked
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(outcome([&] { changeMyPin(store, page, "0000", "5678"); }),
              "permission-denied El PIN actual no es correcto.");
  }
  EXPECT_EQ(outcome([&] { changeMyPin(store, page, "1234", "5678"); }),
            "resource-exhausted Demasiados intentos. Esperá 30 segundos.");
  EXPECT_EQ(signInOutcome("1234"), "resource-exhausted Demasiados intentos. Esperá 30 segundos.");
  // The lock is still running, so this answer shows that the new PIN's format is checked before
  // the lock.
  EXPECT_EQ(outcome([&] { changeMyPin(store, page, "1234", "56"); }),
            "invalid-argument El PIN tiene que tener 4 números.");

  clock.advance(30'000);
  changeMyPin(store, page, "1234", "5678");
  EXPECT_TRUE(pinMatches(*storedPinHash(store, "u-ana"), "u-ana", "5678"));
  EXPECT_EQ(lockoutSecondsLeft(store, "u-ana"), 0);  // a new record: no count left
}

class CreateOwnerTest : public testing::IdentityFixture {
 protected:
  std::string create(const char* name = "Dra. Ana Paz", const char* pin = "2468") {
    return createOwner(store, page, name, pin, std::nullopt);
  }
};

TEST_F(CreateOwnerTest, WritesTheOwnerAndItsPinAndSignsThemIn) {
  clock.set(1772900000123);
  std::string id = createOwner(store, page, "  Ana Paz ", "2468", std::nullopt);
  // "u-" and twelve more characters.
  EXPECT_EQ(id.size(), 14u);
  EXPECT_EQ(id.substr(0, 2), "u-");
  // The owner is an "ADMIN" with dueno set; without a professional, the record has no
  // professionalId at all.
  EXPECT_EQ(json(memberPath(id)),
            R"({"email":"","fullName":"Ana Paz","role":"ADMIN","active":true,"dueno":true,)"
            R"("createdAt":{"__ts":1772900000123}})");
  EXPECT_TRUE(pinMatches(*storedPinHash(store, id), id, "2468"));
  EXPECT_EQ(page.memberId, id);
  ASSERT_EQ(pushes.size(), 1u);
  EXPECT_NE(pushes[0].find("\"role\":\"ADMIN\""), std::string::npos);
  EXPECT_TRUE(hasOwner(store));
}

TEST_F(CreateOwnerTest, LinksAnExistingProfessional) {
  addProfessional("p1");
  std::string id = createOwner(store, page, "Ana Paz", "2468", "p1");
  EXPECT_EQ(memberField(id, "professionalId")->asString(), "p1");
  // p9 doesn't exist, but the answer is about the owner: that check comes before the professional
  // is looked up.
  EXPECT_EQ(outcome([&] { createOwner(store, page, "Otro", "2468", "p9"); }),
            "failed-precondition Este equipo ya tiene dueño.");
}

TEST_F(CreateOwnerTest, RefusedWhileAnActiveOwnerWithAPinExists) {
  addMember({.id = "u-duena", .fullName = "Dueña", .role = "ADMIN", .dueno = true});
  EXPECT_EQ(outcome([&] { create(); }), "failed-precondition Este equipo ya tiene dueño.");
  // The two rows are the ones addMember wrote for the owner.
  EXPECT_EQ(backend.rows().size(), 2u);  // nothing written
  EXPECT_TRUE(page.memberId.empty());
}

TEST_F(CreateOwnerTest, AnOwnerWhoCannotSignInDoesNotCount) {
  // An owner counts only when active and holding a PIN. Otherwise nobody could enter as owner and
  // createOwner would still refuse to make a new one.
  const MemberSpec unusableOwners[] = {
      {.id = "u-inactiva", .fullName = "Inactiva", .role = "ADMIN", .active = false, .dueno = true},
      {.id = "u-sinpin",
       .fullName = "Sin PIN",
       .role = "ADMIN",
       .dueno = true,
       .pin = std::nullopt},
  };
  for (const MemberSpec& owner : unusableOwners) {
    addMember(owner);
    EXPECT_FALSE(hasOwner(store)) << owner.id;
  }
  std::string id = create();
  EXPECT_TRUE(memberField(id, "dueno")->asBool());
  EXPECT_TRUE(hasOwner(store));
}

TEST_F(CreateOwnerTest, ChecksNameThenPinThenProfessional) {
  // Trimmed, " A " is a single letter and too short. The PIN is bad as well, so the message shows
  // that the name is checked first.
  EXPECT_EQ(outcome([&] { create(" A ", "12"); }),
            "invalid-argument Poné el nombre de la persona.");
  EXPECT_EQ(outcome([&] { create("Ana", "12a4"); }),
            "invalid-argument El PIN tiene que tener 4 números.");
  EXPECT_EQ(outcome([&] { createOwner(store, page, "Ana", "1234", "p9"); }),
            "not-found Profesional inexistente.");
  EXPECT_TRUE(backend.rows().empty());
}

}  // namespace
}  // namespace quelvo::identity
