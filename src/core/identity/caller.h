// Caller: the identity a command runs with, the member signed in on the calling page. It is
// read from the store on every call, so a member deactivated after signing in is refused at
// once. Pure function over the store; single-threaded, like the Store.
#ifndef QUELVO_CORE_IDENTITY_CALLER_H_
#define QUELVO_CORE_IDENTITY_CALLER_H_

#include <optional>
#include <string>
#include <string_view>

#include "core/store/store.h"

namespace quelvo::identity {

struct Caller {
  std::string uid;
  std::string orgId = "local";
  std::string role;                           // "ADMIN", "SECRETARIA" or "MEDICO"
  std::optional<std::string> professionalId;  // absent when the member has none
};

// The member `memberId` as a Caller when it exists and is active; nothing otherwise (an empty
// id, one that is not a single path segment, a missing or inactive member).
std::optional<Caller> activeCaller(const Store& store, std::string_view memberId);

}  // namespace quelvo::identity

#endif  // QUELVO_CORE_IDENTITY_CALLER_H_
