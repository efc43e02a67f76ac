// Member administration: adding a person and changing one, the two operations behind the
// callables inviteMember and updateMember (which first require a signed-in administrator).
// Every check runs before anything is written, so a refused request writes nothing.
// Single-threaded.
#ifndef QUELVO_CORE_IDENTITY_MEMBER_ADMIN_H_
#define QUELVO_CORE_IDENTITY_MEMBER_ADMIN_H_

#include <string>

#include "core/identity/page_session.h"
#include "core/identity/pin_lockout.h"
#include "core/store/store.h"
#include "core/store/value.h"

namespace quelvo::identity {

// `payload`: {fullName, pin, role, professionalId?}. Writes the member and its PIN record in one
// commit and answers the new id; the new member is not signed in anywhere.
std::string inviteMember(Store& store, const Map& payload);

// `payload`: {uid, and any of role, fullName, active, professionalId, pin}. A new PIN is
// committed before the field changes, so a failure of the second commit leaves the new PIN in
// place. When the member is the one signed in on `page`, the page's current user is refreshed,
// or signed out when the change deactivates them.
void updateMember(Store& store, PinLockout& lockout, PageSession& page, const Map& payload);

}  // namespace quelvo::identity

#endif  // QUELVO_CORE_IDENTITY_MEMBER_ADMIN_H_
