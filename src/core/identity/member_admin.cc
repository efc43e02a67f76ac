#include "core/identity/member_admin.h"

#include <optional>
#include <vector>

#include "core/appointments/records.h"
#include "core/identity/member.h"
#include "core/identity/members.h"
#include "core/identity/pin.h"
#include "core/identity/session.h"
#include "core/identity/sign_in.h"
#include "core/locale/typed_text.h"
#include "core/store/store_error.h"

namespace quelvo::identity {
namespace {

[[noreturn]] void refuse(const char* code, const char* message) { throw StoreError(code, message); }

// The text at `key`; a missing key or another type is refused with `wrongType`.
const std::string& requiredText(const Map& payload, std::string_view key, const char* wrongType) {
  const Value* value = payload.find(key);
  if (value == nullptr || !value->isString()) refuse("invalid-argument", wrongType);
  return value->asString();
}

// The text at `key` when it is given and not empty; nothing for a missing key, null or "".
// Any other type is refused with `wrongType`.
std::optional<std::string> givenText(const Map& payload, std::string_view key,
                                     const char* wrongType) {
  const Value* value = payload.find(key);
  if (value == nullptr || value->isNull()) return std::nullopt;
  if (!value->isString()) refuse("invalid-argument", wrongType);
  if (value->asString().empty()) return std::nullopt;
  return value->asString();
}

constexpr const char* kChooseProfessional = "Elegí la ficha de profesional.";
constexpr const char* kInvalidRole = "Rol inválido.";
constexpr const char* kNameMessage = "Poné el nombre de la persona.";
constexpr const char* kPinMessage = "El PIN tiene que tener 4 números.";

void checkProfessionalFree(const Store& store, std::string_view professionalId,
                           std::string_view memberId) {
  if (professionalHasUser(store, professionalId, memberId)) {
    refuse("already-exists", "Ese profesional ya tiene un usuario.");
  }
}

}  // namespace

std::string inviteMember(Store& store, const Map& payload) {
  const std::string& fullName = requiredText(payload, "fullName", kNameMessage);
  checkFullName(fullName);
  const std::string& pin = requiredText(payload, "pin", kPinMessage);
  checkPinFormat(pin);
  const Value* roleValue = payload.find("role");
  if (roleValue == nullptr || !roleValue->isString() || !isRole(roleValue->asString())) {
    refuse("invalid-argument", kInvalidRole);
  }
  const std::string& role = roleValue->asString();

  std::optional<std::string> professionalId;
  if (role == kRoleProfessional) {
    professionalId = givenText(payload, "professionalId", kChooseProfessional);
    if (!professionalId) refuse("invalid-argument", kChooseProfessional);
    checkProfessionalExists(store, *professionalId);
    checkProfessionalFree(store, *professionalId, {});
  }

  std::string id = newMemberId();
  Map member{{"email", Value("")},
             {"fullName", Value(locale::trimText(fullName))},
             {"role", Value(role)},
             {"active", Value(true)}};
  if (professionalId) member.appendUnique("professionalId", Value(*professionalId));
  member.appendUnique("createdAt", Value(Timestamp::now(store.clock())));
  store.commit({Write::set(memberPath(id), std::move(member)),
                Write::set(pinRecordPath(id), Map{{"hash", Value(pinHash(id, pin))}})});
  return id;
}

void updateMember(Store& store, PinLockout& lockout, PageSession& page, const Map& payload) {
  const Value* uidValue = payload.find("uid");
  std::optional<Member> member;
  if (uidValue != nullptr && uidValue->isString()) member = memberById(store, uidValue->asString());
  if (!member) refuse("not-found", "Esa persona no existe.");

  std::optional<std::string> role = givenText(payload, "role", kInvalidRole);
  std::optional<bool> active;
  if (const Value* value = payload.find("active")) {
    if (!value->isBool()) {
      refuse("invalid-argument", "Indicá si la persona queda activa o no.");
    }
    active = value->asBool();
  }
  if (member->dueno && (active == false || (role && *role != kRoleAdmin))) {
    refuse("failed-precondition", "Al dueño no se lo puede desactivar ni cambiar de rol.");
  }
  if (role && !isRole(*role)) refuse("invalid-argument", kInvalidRole);

  const std::string& effectiveRole = role ? *role : member->role;
  // Field names without dots: each is a single-name field path.
  Map changes;
  if (role) changes.appendUnique("role", Value(*role));
  if (const Value* value = payload.find("fullName")) {
    if (!value->isString()) refuse("invalid-argument", kNameMessage);
    checkFullName(value->asString());
    changes.appendUnique("fullName", Value(locale::trimText(value->asString())));
  }
  if (active) changes.appendUnique("active", Value(*active));

  const bool professionalIdGiven = payload.contains("professionalId");
  std::optional<std::string> givenProfessional =
      givenText(payload, "professionalId", kChooseProfessional);
  if (effectiveRole == kRoleProfessional) {
    std::optional<std::string> professionalId =
        givenProfessional ? givenProfessional : member->professionalId;
    if (!professionalId) refuse("invalid-argument", kChooseProfessional);
    if (givenProfessional) checkProfessionalExists(store, *givenProfessional);
    // Also refuses to reactivate a professional's user whose professional has meanwhile been
    // linked to someone else.
    checkProfessionalFree(store, *professionalId, member->id);
    changes.appendUnique("professionalId", Value(*professionalId));
  } else if (!member->dueno && role) {
    changes.appendUnique("professionalId", Value(nullptr));  // leaving "MEDICO" unlinks
  } else if (member->dueno && professionalIdGiven) {
    if (givenProfessional) checkProfessionalExists(store, *givenProfessional);
    changes.appendUnique("professionalId",
                         givenProfessional ? Value(*givenProfessional) : Value(nullptr));
  }

  std::optional<std::string> pin = givenText(payload, "pin", kPinMessage);
  if (pin) checkPinFormat(*pin);

  // Every check has passed: from here on only writes.
  if (pin) setMemberPin(store, lockout, member->id, *pin);
  if (!changes.empty()) store.commit({Write::updateFields(memberPath(member->id), changes)});

  if (page.memberId == member->id) {
    std::optional<Member> now = memberById(store, member->id);
    setCurrentMember(page, active == false || !now ? nullptr : &*now);
  }
}

}  // namespace quelvo::identity
