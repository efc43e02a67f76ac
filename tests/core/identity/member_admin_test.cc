/*
 * Runs inviteMember and updateMember against the fixture's store, then reads back the records, PIN
 * hashes and pushes they leave behind. The tests start from the same three facts: an owner without
 * a professional, a doctor who holds p1, and a free p2. The helpers turn a call into "ok" or its
 * error code and message, so a refusal can be compared as one string. Refusals are also checked
 * for having written nothing. The page matters only when the changed member is the one signed in
 * on it.
 */
#include "core/identity/member_admin.h"

#include <gtest/gtest.h>

#include "core/identity/members.h"
#include "core/identity/sign_in.h"
#include "identity/identity_fixture.h"

namespace quelvo::identity {
namespace {

class MemberAdminTest : public testing::IdentityFixture {
 protected:
  // The conflict tests need p1 taken and p2 free. Neither member is given a PIN here, so signIn
  // counts on the fixture's default being "1234".
  MemberAdminTest() {
    addMember({.id = "u-duena", .fullName = "Dueña", .role = "ADMIN", .dueno = true});
    addMember({.id = "u-doc", .fullName = "Dra. Paz", .role = "MEDICO", .professionalId = "p1"});
    addProfessional("p1");
    addProfessional("p2");
  }

  std::string invite(const Invitation& invitation) {
    return outcome([&] { inviteMember(store, invitation); });
  }
  std::string update(const MemberChange& change) {
    return outcome([&] { updateMember(store, lockout, page, change); });
  }
  // A failed ASSERT_TRUE leaves only this helper; the calling test goes on with the page as it
  // was.
  void signIn(const char* id) { ASSERT_TRUE(signInWithPin(store, lockout, page, id, "1234")); }
};

TEST_F(MemberAdminTest, InviteWritesTheMemberAndItsPin) {
  clock.set(1772900000000);
  std::string id = inviteMember(store, {.fullName = " Beto Gil ",
                                        .pin = "4321",
                                        .role = "SECRETARIA",
                                        .professionalId = "p2"});  // kept only for "MEDICO"
  // Comparing the whole JSON text also fixes the key order and proves that no professionalId was
  // written. The name is stored without the spaces around it.
  EXPECT_EQ(json(memberPath(id)),
            R"({"email":"","fullName":"Beto Gil","role":"SECRETARIA","active":true,)"
            R"("createdAt":{"__ts":1772900000000}})");
  EXPECT_TRUE(pinMatches(*storedPinHash(store, id), id, "4321"));
  EXPECT_TRUE(page.memberId.empty());  // not signed in anywhere

  // The PIN is the one the first person got, so PINs may repeat between members. p2 is still free
  // because the secretary's link was dropped.
  std::string doctor = inviteMember(
      store, {.fullName = "Dr. Ruiz", .pin = "4321", .role = "MEDICO", .professionalId = "p2"});
  EXPECT_EQ(memberField(doctor, "professionalId")->asString(), "p2");
}

TEST_F(MemberAdminTest, InviteChecksInOrderAndWritesNothing) {
  struct Refusal {
    Invitation invitation;
    const char* expected;
  };
  // The fields are name, PIN, role and professional, in that order. The first row breaks name, PIN
  // and role at once and must report the name, which fixes what is checked first. "DUENO" is
  // refused because ownership is a flag on the member, not a role. An id with slashes, "p1/x/y",
  // is answered like any unknown professional.
  const Refusal cases[] = {
      {{"B", "1", "X"}, "invalid-argument Poné el nombre de la persona."},
      {{"Beto", "12", "ADMIN"}, "invalid-argument El PIN tiene que tener 4 números."},
      {{"Beto", "1234", "DUENO"}, "invalid-argument Rol inválido."},
      {{"Beto", "1234", ""}, "invalid-argument Rol inválido."},
      {{"Beto", "1234", "MEDICO"}, "invalid-argument Elegí la ficha de profesional."},
      {{"Beto", "1234", "MEDICO", ""}, "invalid-argument Elegí la ficha de profesional."},
      {{"Beto", "1234", "MEDICO", "p9"}, "not-found Profesional inexistente."},
      {{"Beto", "1234", "MEDICO", "p1/x/y"}, "not-found Profesional inexistente."},
      {{"Beto", "1234", "MEDICO", "p1"}, "already-exists Ese profesional ya tiene un usuario."},
  };
  const size_t rows = backend.rows().size();
  for (const Refusal& c : cases) EXPECT_EQ(invite(c.invitation), c.expected);
  EXPECT_EQ(backend.rows().size(), rows);
}

TEST_F(MemberAdminTest, LeavingTheProfessionalRoleUnlinks) {
  // The change names only the role; updateMember clears the link itself. The field stays in the
  // record as null, unlike the owner's below, which is absent.
  EXPECT_EQ(update({.uid = "u-doc", .role = "SECRETARIA"}), "ok");
  EXPECT_TRUE(memberField("u-doc", "professionalId")->isNull());
  EXPECT_EQ(memberField("u-doc", "role")->asString(), "SECRETARIA");
}

TEST_F(MemberAdminTest, TheOwnerKeepsAdminAndStaysActive) {
  EXPECT_EQ(update({.uid = "u-duena", .active = false}),
            "failed-precondition Al dueño no se lo puede desactivar ni cambiar de rol.");
  EXPECT_EQ(update({.uid = "u-duena", .role = "SECRETARIA"}),
            "failed-precondition Al dueño no se lo puede desactivar ni cambiar de rol.");
  // Naming the role the owner already has is no change of role, so it passes and the new name is
  // stored trimmed.
  EXPECT_EQ(update({.uid = "u-duena", .role = "ADMIN", .fullName = " Dueña Paz "}), "ok");
  EXPECT_EQ(memberField("u-duena", "fullName")->asString(), "Dueña Paz");
  EXPECT_TRUE(memberField("u-duena", "dueno")->asBool());
  EXPECT_FALSE(memberField("u-duena", "professionalId"));  // role given, but the owner keeps it
}

TEST_F(MemberAdminTest, TheOwnerMayLinkAndUnlinkAProfessional) {
  // professionalId has three states: left out keeps the link, a value sets it, and an empty string
  // or an inner null removes it. The inner optional is spelled out so that the field counts as
  // given even when it holds nothing.
  EXPECT_EQ(update({.uid = "u-duena", .professionalId = std::optional<std::string>("p2")}), "ok");
  EXPECT_EQ(memberField("u-duena", "professionalId")->asString(), "p2");
  EXPECT_EQ(update({.uid = "u-duena", .professionalId = std::optional<std::string>("")}), "ok");
  EXPECT_TRUE(memberField("u-duena", "professionalId")->isNull());
  // Sent as null: given, and no professional.
  EXPECT_EQ(update({.uid = "u-duena", .professionalId = std::optional<std::string>("p2")}), "ok");
  EXPECT_EQ(update({.uid = "u-duena", .professionalId = std::optional<std::string>()}), "ok");
  EXPECT_TRUE(memberField("u-duena", "professionalId")->isNull());
}

TEST_F(MemberAdminTest, AProfessionalIsLinkedToOneActiveUserOnly) {
  addMember({.id = "u-sec", .fullName = "Sec", .role = "SECRETARIA"});
  EXPECT_EQ(
      update(
          {.uid = "u-sec", .role = "MEDICO", .professionalId = std::optional<std::string>("p1")}),
      "already-exists Ese profesional ya tiene un usuario.");
  // Becoming "MEDICO" needs a professional, and u-sec has neither a link of its own nor one in the
  // change.
  EXPECT_EQ(update({.uid = "u-sec", .role = "MEDICO"}),
            "invalid-argument Elegí la ficha de profesional.");
  // Its own link is no conflict.
  EXPECT_EQ(update({.uid = "u-doc", .fullName = "Dra. Ana Paz"}), "ok");
}

TEST_F(MemberAdminTest, ReactivationIsRefusedWhenTheProfessionalWasLinkedMeanwhile) {
  // Only active members hold a professional, so this frees p1 for u-nuevo. Setting active back to
  // true must check the stored link again, although the change itself doesn't mention a
  // professional.
  EXPECT_EQ(update({.uid = "u-doc", .active = false}), "ok");
  addMember({.id = "u-nuevo", .fullName = "Nuevo", .role = "MEDICO", .professionalId = "p1"});
  EXPECT_EQ(update({.uid = "u-doc", .active = true}),
            "already-exists Ese profesional ya tiene un usuario.");
  EXPECT_FALSE(memberField("u-doc", "active")->asBool());
}

TEST_F(MemberAdminTest, RefusedChangesWriteNothingNotEvenThePin) {
  struct Refusal {
    MemberChange change;
    const char* expected;
  };
  // Most rows pair a bad field with the valid PIN "9999", so a PIN stored before the other checks
  // would show up. The last row turns this round: the name is fine and the PIN is bad.
  const Refusal cases[] = {
      {{.uid = "u-nadie"}, "not-found Esa persona no existe."},
      {{.uid = ""}, "not-found Esa persona no existe."},
      {{.uid = "u-doc", .role = "JEFE", .pin = "9999"}, "invalid-argument Rol inválido."},
      {{.uid = "u-doc", .fullName = "X", .pin = "9999"},
       "invalid-argument Poné el nombre de la persona."},
      {{.uid = "u-doc", .professionalId = std::optional<std::string>("p9"), .pin = "9999"},
       "not-found Profesional inexistente."},
      {{.uid = "u-doc", .fullName = "Dra. Paz", .pin = "99"},
       "invalid-argument El PIN tiene que tener 4 números."},
  };
  // This is a copy of the contents, not a count: an update rewrites rows in place, so their number
  // would stay the same even if something had been written.
  const auto rows = backend.rows();
  for (const Refusal& c : cases) EXPECT_EQ(update(c.change), c.expected);
  EXPECT_EQ(backend.rows(), rows);
}

TEST_F(MemberAdminTest, ANewPinIsSetAndEndsALock) {
  // Five wrong PINs are what starts a lock, so the zero seconds below come from the PIN change and
  // not from a count that was too low.
  for (int i = 0; i < 5; ++i) signInWithPin(store, lockout, page, "u-doc", "0000");
  EXPECT_EQ(update({.uid = "u-doc", .role = "", .pin = "2222"}), "ok");
  EXPECT_TRUE(pinMatches(*storedPinHash(store, "u-doc"), "u-doc", "2222"));
  EXPECT_EQ(lockoutSecondsLeft(lockout, clock.nowMillis(), "u-doc"), 0);
  EXPECT_EQ(memberField("u-doc", "role")->asString(), "MEDICO");  // an empty role is not given
}

TEST_F(MemberAdminTest, ANewPinAndTheOtherChangesAreOneCommit) {
  // The database refuses the commit: neither the new PIN nor the new name is stored.
  const std::string pinBefore = *storedPinHash(store, "u-doc");
  // Only one commit fails; the same change succeeds further down. updateMember is called directly
  // here so that the exception's type can be checked.
  backend.failNextCommit("disco lleno");
  EXPECT_THROW(
      updateMember(store, lockout, page, {.uid = "u-doc", .fullName = "Otra", .pin = "2222"}),
      HostError);
  EXPECT_EQ(*storedPinHash(store, "u-doc"), pinBefore);
  EXPECT_EQ(memberField("u-doc", "fullName")->asString(), "Dra. Paz");

  const int commitsBefore = backend.commitCount();
  EXPECT_EQ(update({.uid = "u-doc", .fullName = "Otra", .pin = "2222"}), "ok");
  // Exactly one more commit means the PIN and the name cannot be stored one without the other.
  EXPECT_EQ(backend.commitCount(), commitsBefore + 1);
  EXPECT_TRUE(pinMatches(*storedPinHash(store, "u-doc"), "u-doc", "2222"));
  EXPECT_EQ(memberField("u-doc", "fullName")->asString(), "Otra");
}

TEST_F(MemberAdminTest, ChangingYourselfRefreshesOrSignsYouOut) {
  signIn("u-duena");
  // Drops the push made by signing in, so the single one expected below belongs to the update.
  pushes.clear();
  EXPECT_EQ(update({.uid = "u-duena", .fullName = "Dueña Nueva"}), "ok");
  ASSERT_EQ(pushes.size(), 1u);
  EXPECT_NE(pushes[0].find("\"displayName\":\"Dueña Nueva\""), std::string::npos);

  // A second admin is needed because the owner can be neither demoted nor deactivated. The role
  // change keeps them signed in with new claims; the deactivation signs them out and pushes a null
  // user.
  addMember({.id = "u-admin", .fullName = "Admin", .role = "ADMIN"});
  signIn("u-admin");
  EXPECT_EQ(update({.uid = "u-admin", .role = "SECRETARIA"}), "ok");
  EXPECT_NE(pushes.back().find("\"role\":\"SECRETARIA\""), std::string::npos);
  EXPECT_EQ(page.memberId, "u-admin");

  signIn("u-admin");
  EXPECT_EQ(update({.uid = "u-admin", .active = false}), "ok");
  EXPECT_TRUE(page.memberId.empty());
  EXPECT_EQ(pushes.back(), R"({"type":"user","user":null})");
}

TEST_F(MemberAdminTest, ChangingSomeoneElsePushesNothing) {
  signIn("u-duena");
  pushes.clear();
  EXPECT_EQ(update({.uid = "u-doc", .fullName = "Dra. Ana Paz"}), "ok");
  EXPECT_TRUE(pushes.empty());
  EXPECT_EQ(page.memberId, "u-duena");
}

}  // namespace
}  // namespace quelvo::identity
