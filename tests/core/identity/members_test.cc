/*
 * Checks the read side of members: the ordered list, the sign-in candidates, lookup by id and the
 * link between a professional and its user. The tests write members straight into the store, with
 * ids and names picked so that a wrong filter or order gives a different answer. A link counts for
 * an active MEDICO member; ADMIN and inactive members with the same field are passed over.
 */
#include "core/identity/members.h"

#include <gtest/gtest.h>

#include "identity/identity_fixture.h"

namespace quelvo::identity {
namespace {

std::vector<std::string> names(const std::vector<Member>& members) {
  std::vector<std::string> out;
  for (const Member& member : members) out.push_back(member.fullName);
  return out;
}

class MembersTest : public testing::IdentityFixture {};

TEST_F(MembersTest, OwnerFirstThenNamesInSpanishOrder) {
  addMember({.id = "u-1", .fullName = "Zulema Ríos"});
  addMember({.id = "u-2", .fullName = "Ñandú Pérez"});
  addMember({.id = "u-3", .fullName = "Nora Gil"});
  addMember({.id = "u-4", .fullName = "Óscar Luna"});
  addMember({.id = "u-5", .fullName = "ana Vidal"});
  addMember({.id = "u-9", .fullName = "Tomás Dueño", .role = "ADMIN", .dueno = true});
  // Case and accents do not move a name away from its letter: ana comes before Nora and Óscar
  // sorts under O, while Ñ is a letter of its own after N. By bytes, ana, Ñandú and Óscar would
  // all follow Zulema. The owner comes first in spite of the largest id and a name that sorts
  // late.
  EXPECT_EQ(names(listMembers(store)),
            (std::vector<std::string>{"Tomás Dueño", "ana Vidal", "Nora Gil", "Ñandú Pérez",
                                      "Óscar Luna", "Zulema Ríos"}));
}

TEST_F(MembersTest, CandidatesAreActiveMembersWithAPin) {
  addMember({.id = "u-1", .fullName = "Beto Activo"});
  addMember({.id = "u-2", .fullName = "Ana Baja", .active = false});
  addMember({.id = "u-3", .fullName = "Carla Sin PIN", .pin = std::nullopt});
  addMember({.id = "u-4", .fullName = "Zoe Dueña", .role = "ADMIN", .dueno = true});
  EXPECT_EQ(names(signInCandidates(store)), (std::vector<std::string>{"Zoe Dueña", "Beto Activo"}));
}

TEST_F(MembersTest, MemberByIdReadsFieldsAndRefusesOtherPaths) {
  addMember({.id = "u-1", .fullName = "Ana", .role = "MEDICO", .professionalId = "p1"});
  std::optional<Member> member = memberById(store, "u-1");
  ASSERT_TRUE(member);
  EXPECT_EQ(member->role, "MEDICO");
  EXPECT_EQ(member->professionalId, "p1");
  EXPECT_TRUE(member->active);
  EXPECT_FALSE(member->dueno);
  EXPECT_FALSE(memberById(store, "u-2"));
  EXPECT_FALSE(memberById(store, ""));
  // An id with slashes is refused even though it begins with an existing member's id.
  EXPECT_FALSE(memberById(store, "u-1/x/y"));
}

TEST_F(MembersTest, ProfessionalHasUserCountsOnlyOtherActiveProfessionalUsers) {
  addMember({.id = "u-1", .fullName = "Ana", .role = "MEDICO", .professionalId = "p1"});
  addMember(
      {.id = "u-2", .fullName = "Beto", .role = "MEDICO", .active = false, .professionalId = "p2"});
  addMember(
      {.id = "u-3", .fullName = "Dueña", .role = "ADMIN", .dueno = true, .professionalId = "p3"});
  EXPECT_TRUE(professionalHasUser(store, "p1"));
  // Leaving out u-1 lets a member keep its own link without a conflict with itself.
  EXPECT_FALSE(professionalHasUser(store, "p1", "u-1"));
  EXPECT_FALSE(professionalHasUser(store, "p2"));
  EXPECT_FALSE(professionalHasUser(store, "p3"));
}

TEST_F(MembersTest, LinkedUserIsTheActiveProfessionalUserWithTheSmallestId) {
  addMember({.id = "u-9",
             .fullName = "Ana Nueva",
             .role = "MEDICO",
             .professionalId = "p1",
             .email = "ana@consultorio.ar"});
  addMember({.id = "u-5", .fullName = "Ana Vieja", .role = "MEDICO", .professionalId = "p1"});
  addMember({.id = "u-1",
             .fullName = "Ana Baja",
             .role = "MEDICO",
             .active = false,
             .professionalId = "p1"});
  addMember({.id = "u-2", .fullName = "Dueña", .role = "ADMIN", .professionalId = "p1"});
  std::optional<Member> linked = linkedUser(store, "p1");
  ASSERT_TRUE(linked);
  // u-1 and u-2 have smaller ids but are inactive and ADMIN, so u-5 wins over u-9, though u-9 was
  // added first.
  EXPECT_EQ(linked->id, "u-5");
  EXPECT_EQ(linked->email, "");
  EXPECT_EQ(memberById(store, "u-9")->email, "ana@consultorio.ar");
  EXPECT_FALSE(linkedUser(store, "p2"));
}

}  // namespace
}  // namespace quelvo::identity
