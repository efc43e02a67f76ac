/*
 * Looks up a member by id and builds a Caller with their role and professional, or nothing when
 * unknown or inactive.
 */
#include "core/identity/caller.h"

#include "core/identity/members.h"

namespace quelvo::identity {

std::optional<Caller> activeCaller(const Store& store, std::string_view memberId) {
  std::optional<Member> member = memberById(store, memberId);
  if (!member || !member->active) return std::nullopt;
  return Caller{member->id, "local", member->role, member->professionalId};
}

}  // namespace quelvo::identity
