// Member: one person who may sign in on the practice's computer, as stored under
// orgs/local/members/{id}, and the paths of a member's documents. The PIN hash lives apart, in
// _auth/{id}, which no page can read. Exactly one member is the owner ("dueño"): always
// "ADMIN", never deactivated. Pure functions; thread-safe.
#ifndef QUELVO_CORE_IDENTITY_MEMBER_H_
#define QUELVO_CORE_IDENTITY_MEMBER_H_

#include <optional>
#include <string>
#include <string_view>

#include "core/store/value.h"

namespace quelvo::identity {

inline constexpr std::string_view kMembers = "orgs/local/members";
inline constexpr std::string_view kPinRecords = "_auth";
// The practice's professionals, to which a "MEDICO" member is linked. Identity sits beside the
// practice's records, not above them, so it names the collection itself; the command table
// checks that the name agrees with practice::kProfessionals.
inline constexpr std::string_view kProfessionals = "orgs/local/professionals";

inline constexpr std::string_view kRoleAdmin = "ADMIN";
inline constexpr std::string_view kRoleFrontDesk = "SECRETARIA";
inline constexpr std::string_view kRoleProfessional = "MEDICO";

struct Member {
  std::string id;
  std::string fullName;
  std::string email;  // empty when none is stored
  std::string role;
  bool active = false;
  bool dueno = false;
  std::optional<std::string> professionalId;  // absent when null, empty or not stored
};

// A member read from its stored document; fields of the wrong type read as absent (an
// `active` that is not true counts as inactive).
Member memberFromDocument(std::string id, const Map& document);

// "u-" followed by the first 12 characters of an automatic id.
std::string newMemberId();

// orgs/local/members/{id} and _auth/{id}; `id` must be one path segment.
std::string memberPath(std::string_view id);
std::string pinRecordPath(std::string_view id);

// "ADMIN", "SECRETARIA" or "MEDICO".
bool isRole(std::string_view role);

inline constexpr char kFullNameMessage[] = "Poné el nombre de la persona.";
// Throws StoreError("invalid-argument", kFullNameMessage) when the trimmed name has fewer than 2
// characters.
void checkFullName(std::string_view fullName);

}  // namespace quelvo::identity

#endif  // QUELVO_CORE_IDENTITY_MEMBER_H_
