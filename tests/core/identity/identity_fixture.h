// IdentityFixture: a ready store with helpers to put members with their PIN records
// (testing/small_practice.h) and professionals in place directly, a page whose pushes are
// recorded, and a lockout table. Failures are read as "code message" text (StoreFixture).
#ifndef QUELVO_TESTS_CORE_IDENTITY_IDENTITY_FIXTURE_H_
#define QUELVO_TESTS_CORE_IDENTITY_IDENTITY_FIXTURE_H_

#include <optional>
#include <string>
#include <vector>

#include "core/identity/member.h"
#include "core/identity/page_session.h"
#include "core/identity/pin.h"
#include "core/identity/pin_lockout.h"
#include "store/store_fixture.h"
#include "testing/small_practice.h"

namespace quelvo::testing {

class IdentityFixture : public StoreFixture {
 protected:
  IdentityFixture() {
    page.push = [this](const std::string& json) { pushes.push_back(json); };
  }

  void addMember(const MemberSpec& spec) { commit(asWrites(memberDocuments(spec))); }
  void addProfessional(const std::string& id) {
    commit({Write::set("orgs/local/professionals/" + id,
                       Map{{"firstName", "Ana"}, {"lastName", "Paz"}, {"active", true}})});
  }
  const Value* memberField(const std::string& id, std::string_view field) const {
    DocumentPtr doc = store.get(identity::memberPath(id));
    return doc ? doc->find(field) : nullptr;
  }

  identity::PageSession page;
  std::vector<std::string> pushes;
  identity::PinLockout lockout;
};

}  // namespace quelvo::testing

#endif  // QUELVO_TESTS_CORE_IDENTITY_IDENTITY_FIXTURE_H_
