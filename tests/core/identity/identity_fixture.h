// IdentityFixture: a ready store with helpers to put members, PIN records and professionals in
// place directly, a page whose pushes are recorded, and a lockout table. Failures are read as
// "code message" text.
#ifndef QUELVO_TESTS_CORE_IDENTITY_IDENTITY_FIXTURE_H_
#define QUELVO_TESTS_CORE_IDENTITY_IDENTITY_FIXTURE_H_

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/identity/member.h"
#include "core/identity/page_session.h"
#include "core/identity/pin.h"
#include "core/identity/pin_lockout.h"
#include "store/store_fixture.h"
#include "testing/cheap_pin_hash.h"

namespace quelvo::testing {

struct MemberSpec {
  std::string id;
  std::string fullName;
  std::string role = "SECRETARIA";
  bool active = true;
  bool dueno = false;
  std::optional<std::string> professionalId;
  std::optional<std::string> pin = "1234";  // nothing: no PIN record
  std::string email;
};

class IdentityFixture : public StoreFixture {
 protected:
  IdentityFixture() {
    page.push = [this](const std::string& json) { pushes.push_back(json); };
  }

  void addMember(const MemberSpec& spec) {
    Map member{{"email", spec.email},
               {"fullName", spec.fullName},
               {"role", spec.role},
               {"active", spec.active}};
    if (spec.dueno) member.set("dueno", true);
    if (spec.professionalId) member.set("professionalId", *spec.professionalId);
    std::vector<Write> writes{Write::set(identity::memberPath(spec.id), std::move(member))};
    if (spec.pin) {
      writes.push_back(Write::set(identity::pinRecordPath(spec.id),
                                  Map{{"hash", identity::pinHash(spec.id, *spec.pin)}}));
    }
    commit(std::move(writes));
  }
  void addProfessional(const std::string& id) {
    commit({Write::set("orgs/local/professionals/" + id,
                       Map{{"firstName", "Ana"}, {"lastName", "Paz"}, {"active", true}})});
  }
  const Value* memberField(const std::string& id, std::string_view field) const {
    DocumentPtr doc = store.get(identity::memberPath(id));
    return doc ? doc->find(field) : nullptr;
  }

  // "ok" when `action` runs without a StoreError, else "code message".
  static std::string outcome(const std::function<void()>& action) {
    try {
      action();
    } catch (const StoreError& e) {
      return describe(e);
    }
    return "ok";
  }

  identity::PageSession page;
  std::vector<std::string> pushes;
  identity::PinLockout lockout;
};

}  // namespace quelvo::testing

#endif  // QUELVO_TESTS_CORE_IDENTITY_IDENTITY_FIXTURE_H_
