/*
 * Turns a stored document into a Member without refusing anything, and builds the ids and paths it
 * is stored under. Checking is separate: isRole and checkFullName are for callers to run before
 * they write.
 */
#include "core/identity/member.h"

#include "core/base/random_ids.h"
#include "core/base/store_error.h"
#include "core/locale/typed_text.h"
#include "core/store/paths.h"

namespace quelvo::identity {
namespace {

constexpr size_t kMemberIdRandomChars = 12;

std::string textOr(const Map& document, std::string_view field) {
  const Value* value = document.find(field);
  return value != nullptr && value->isString() ? value->asString() : std::string();
}

bool isTrue(const Map& document, std::string_view field) {
  const Value* value = document.find(field);
  return value != nullptr && value->isBool() && value->asBool();
}

}  // namespace

// An unknown role is copied as it stands, and a missing one becomes an empty text.
Member memberFromDocument(std::string id, const Map& document) {
  Member member;
  member.id = std::move(id);
  member.fullName = textOr(document, "fullName");
  member.email = textOr(document, "email");
  member.role = textOr(document, "role");
  member.active = isTrue(document, "active");
  member.dueno = isTrue(document, "dueno");
  std::string professionalId = textOr(document, "professionalId");
  // Empty text stays nullopt, so has_value() alone tells whether a professional is linked.
  if (!professionalId.empty()) member.professionalId = std::move(professionalId);
  return member;
}

std::string newMemberId() { return "u-" + autoId().substr(0, kMemberIdRandomChars); }

std::string memberPath(std::string_view id) { return documentPath(kMembers, id); }

std::string pinRecordPath(std::string_view id) { return documentPath(kPinRecords, id); }

// The match is exact: "admin" is not a role.
bool isRole(std::string_view role) {
  return role == kRoleAdmin || role == kRoleFrontDesk || role == kRoleProfessional;
}

void checkFullName(std::string_view fullName) {
  // Trimming comes first, so " A " counts as one character and is refused.
  if (locale::textLength(locale::trimText(fullName)) < 2) {
    throw StoreError("invalid-argument", kFullNameMessage);
  }
}

}  // namespace quelvo::identity
