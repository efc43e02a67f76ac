/*
 * Follows a session across a page reload: the page remembers who signed in on it, and
 * restoreSession brings that member back only if the id asked for is the same and the member can
 * still be used. The PageSession carries this state between calls, while the store is read again
 * for the member. endSession breaks the chain, so a later restore finds nobody.
 */
#include "core/identity/session.h"

#include <gtest/gtest.h>

#include "core/identity/members.h"
#include "core/identity/sign_in.h"
#include "core/store/json.h"
#include "identity/identity_fixture.h"

namespace quelvo::identity {
namespace {

// Every test starts just after a reload of a page on which u-ana had signed in.
class SessionTest : public testing::IdentityFixture {
 protected:
  SessionTest() {
    addMember({.id = "u-ana", .fullName = "Ana"});
    addMember({.id = "u-beto", .fullName = "Beto"});
    signInWithPin(store, lockout, page, "u-ana", "1234");
    page.pageReloaded();
    // Signing in pushed the user; without this the tests could not tell that push from later ones.
    pushes.clear();
  }
};

TEST_F(SessionTest, ReloadRestoresTheMemberSignedInHere) {
  restoreSession(store, page, "u-ana");
  EXPECT_EQ(page.memberId, "u-ana");
  EXPECT_TRUE(pushes.empty());  // boot answers the user; nothing is pushed
  EXPECT_EQ(currentUserOf(store, page).asMap().find("uid")->asString(), "u-ana");
}

struct RefusedRestore {
  const char* name;
  const char* uid;
  std::vector<Write> before;
  bool signedOut = false;
};

TEST_F(SessionTest, RestoresNobodyOtherwise) {
  const RefusedRestore cases[] = {
      {"another member than the one signed in here", "u-beto", {}},
      {"no key", "", {}},
      {"member deactivated since",
       "u-ana",
       {Write::updateFields(memberPath("u-ana"), Map{{"active", false}})}},
      {"member removed since", "u-ana", {Write::remove(memberPath("u-ana"))}},
      {"signed out before the reload", "u-ana", {}, true},
  };
  for (const RefusedRestore& c : cases) {
    // Undoes the case before: u-ana may have been deactivated or removed, and endSession forbids
    // restoring until signedInHere is set again.
    addMember({.id = "u-ana", .fullName = "Ana"});
    page.signedInHere = "u-ana";
    if (!c.before.empty()) store.commit(c.before);
    if (c.signedOut) endSession(page);
    restoreSession(store, page, c.uid);
    EXPECT_TRUE(page.memberId.empty()) << c.name;
    EXPECT_TRUE(currentUserOf(store, page).isNull()) << c.name;
  }
}

TEST_F(SessionTest, ANewProgramRunRestoresNobody) {
  identity::PageSession freshView;  // a restart: nothing was signed in on this view
  restoreSession(store, freshView, "u-ana");
  EXPECT_TRUE(freshView.memberId.empty());
}

TEST_F(SessionTest, EndSessionSignsOutAndForbidsRestoring) {
  restoreSession(store, page, "u-ana");
  endSession(page);
  EXPECT_TRUE(page.memberId.empty());
  EXPECT_EQ(pushes.back(), R"({"type":"user","user":null})");
  // The same reload and restore that brings u-ana back elsewhere now has to leave the page empty.
  page.pageReloaded();
  restoreSession(store, page, "u-ana");
  EXPECT_TRUE(page.memberId.empty());
}

TEST(CurrentUserTest, ClaimsCarryTheProfessionalOnlyWhenLinked) {
  Member doctor{.id = "u-1",
                .fullName = "Dra. Paz",
                .role = "MEDICO",
                .active = true,
                .professionalId = "p1"};
  EXPECT_EQ(encodeValue(currentUserValue(doctor)),
            R"({"uid":"u-1","email":"","displayName":"Dra. Paz",)"
            R"("claims":{"orgId":"local","role":"MEDICO","professionalId":"p1"}})");
  // Without a link the key is left out of the claims altogether, rather than written as null or an
  // empty text.
  doctor.professionalId.reset();
  EXPECT_EQ(encodeValue(currentUserValue(doctor).asMap().find("claims")->asMap()),
            R"({"orgId":"local","role":"MEDICO"})");
}

}  // namespace
}  // namespace quelvo::identity
