// Member administration: adding a person and changing one, the two operations behind the
// commands inviteMember and updateMember (which first require a signed-in administrator).
// Every check runs before anything is written, so a refused request writes nothing.
// Single-threaded.
#ifndef QUELVO_CORE_IDENTITY_MEMBER_ADMIN_H_
#define QUELVO_CORE_IDENTITY_MEMBER_ADMIN_H_

#include <optional>
#include <string>

#include "core/identity/page_session.h"
#include "core/identity/pin_lockout.h"
#include "core/store/store.h"

namespace quelvo::identity {

inline constexpr char kInvalidRoleMessage[] = "Rol inválido.";
inline constexpr char kChooseProfessionalMessage[] = "Elegí la ficha de profesional.";
inline constexpr char kNoSuchMemberMessage[] = "Esa persona no existe.";
inline constexpr char kActiveFlagMessage[] = "Indicá si la persona queda activa o no.";

struct Invitation {
  std::string fullName;
  std::string pin;
  std::string role;
  std::optional<std::string> professionalId;  // stored only for "MEDICO"; empty counts as none
};

// A change of one member. A field left out is not changed; an empty `role` or `pin` counts as
// left out.
struct MemberChange {
  std::string uid;
  std::optional<std::string> role;
  std::optional<std::string> fullName;
  std::optional<bool> active;
  // Given (present, even as null) or not; null and "" both mean "no professional".
  std::optional<std::optional<std::string>> professionalId;
  std::optional<std::string> pin;
};

// Writes the member and its PIN record in one commit and answers the new id; the new member is
// not signed in anywhere.
std::string inviteMember(Store& store, const Invitation& invitation);

// A new PIN is committed before the field changes, so a failure of the second commit leaves the
// new PIN in place. When the member is the one signed in on `page`, the page's current user is
// refreshed, or signed out when the change deactivates them.
void updateMember(Store& store, PinLockout& lockout, PageSession& page, const MemberChange& change);

}  // namespace quelvo::identity

#endif  // QUELVO_CORE_IDENTITY_MEMBER_ADMIN_H_
