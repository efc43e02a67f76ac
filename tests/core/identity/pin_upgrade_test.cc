#include "core/identity/pin_upgrade.h"

#include <gtest/gtest.h>

#include "core/identity/members.h"
#include "core/identity/pin.h"
#include "core/identity/sign_in.h"
#include "identity/identity_fixture.h"

namespace quelvo::identity {
namespace {

class PinUpgradeTest : public testing::IdentityFixture {
 protected:
  // The fixture writes records as earlier versions did: the bare digest.
  PinUpgradeTest() {
    addMember({.id = "u-ana", .fullName = "Ana Paz", .pin = "1234"});
    addMember({.id = "u-beto", .fullName = "Beto Gil", .pin = "9876"});
  }
};

TEST_F(PinUpgradeTest, OldRecordsBecomeSlowHashesAndTheirPeopleSignInAsBefore) {
  ASSERT_TRUE(isLegacyPinHash(*storedPinHash(store, "u-ana")));
  EXPECT_EQ(upgradeLegacyPinRecords(store), 2u);
  for (const char* id : {"u-ana", "u-beto"}) {
    const std::string stored = *storedPinHash(store, id);
    EXPECT_FALSE(isLegacyPinHash(stored)) << id;
    EXPECT_TRUE(stored.starts_with("$argon2id$")) << stored;
    EXPECT_EQ(stored.find(pinHash(id, id == std::string("u-ana") ? "1234" : "9876")),
              std::string::npos);  // the old digest is not kept anywhere in it
  }
  EXPECT_FALSE(signInWithPin(store, lockout, page, "u-ana", "9876"));
  EXPECT_TRUE(signInWithPin(store, lockout, page, "u-ana", "1234"));
  EXPECT_TRUE(signInWithPin(store, lockout, page, "u-beto", "9876"));
  EXPECT_EQ(upgradeLegacyPinRecords(store), 0u);  // the next start finds nothing to do
}

TEST_F(PinUpgradeTest, AnUpgradedRecordKeepsItsCount) {
  for (int i = 0; i < 3; ++i) signInWithPin(store, lockout, page, "u-ana", "0000");
  upgradeLegacyPinRecords(store);
  signInWithPin(store, lockout, page, "u-ana", "0000");
  EXPECT_FALSE(signInWithPin(store, lockout, page, "u-ana", "0000"));  // the fifth
  EXPECT_GT(lockoutSecondsLeft(store, "u-ana"), 0);
}

TEST(PinTest, RecordsAreSaltedSlowHashesThatOnlyTheirPinMatches) {
  const std::string first = pinRecordHash("u-ana", "1234");
  const std::string second = pinRecordHash("u-ana", "1234");
  EXPECT_NE(first, second);  // a salt of its own each
  for (const std::string& stored : {first, second}) {
    EXPECT_TRUE(pinMatches(stored, "u-ana", "1234"));
    EXPECT_FALSE(pinMatches(stored, "u-ana", "1235"));
    EXPECT_FALSE(pinMatches(stored, "u-beto", "1234"));  // bound to its member
  }
  EXPECT_TRUE(pinMatches(pinHash("u-ana", "1234"), "u-ana", "1234"));  // an old record
  EXPECT_FALSE(pinMatches(pinHash("u-ana", "1234"), "u-ana", "4321"));
  EXPECT_FALSE(pinMatches("", "u-ana", "1234"));
  EXPECT_FALSE(pinMatches("$argon2id$dañado", "u-ana", "1234"));
}

TEST(PinTest, TheProgramsCostIsInItsRecords) {
  // Tests make cheap records; this one the program's, as stored.
  setPinHashCostForTests(kPinHashCost);
  const std::string stored = pinRecordHash("u-ana", "1234");
  setPinHashCostForTests({crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN});
  EXPECT_NE(stored.find("$m=65536,t=3,p=1$"), std::string::npos) << stored;
  EXPECT_TRUE(pinMatches(stored, "u-ana", "1234"));
}

}  // namespace
}  // namespace quelvo::identity
