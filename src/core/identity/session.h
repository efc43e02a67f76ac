// Sessions: who is signed in on a page. A page becomes a member only here: after a PIN checked
// by this process (sign-in), when setup creates the owner, or by restoring, after a reload of
// the same web view, the member this process itself signed in on it. Every change is pushed to
// the page as {"type": "user", "user": CurrentUser or null}. Single-threaded.
#ifndef QUELVO_CORE_IDENTITY_SESSION_H_
#define QUELVO_CORE_IDENTITY_SESSION_H_

#include <string_view>

#include "core/identity/member.h"
#include "core/identity/page_session.h"
#include "core/store/store.h"
#include "core/store/value.h"

namespace quelvo::identity {

// The signed-in person as the page sees it:
//   {"uid", "email": "", "displayName": fullName,
//    "claims": {"orgId": "local", "role", "professionalId"?}}
Value currentUserValue(const Member& member);

// The page's current user, or null when nobody is signed in there or the member is gone.
Value currentUserOf(const Store& store, const PageSession& page);

// Signs `member` in on the page (null signs the page out) and pushes the new current user.
void setCurrentMember(PageSession& page, const Member* member);

// After a reload: `uid` is the page's "qv-local-uid". The page is signed in again only when
// `uid` names the member this process last signed in on this view and that member still
// exists and is active; otherwise nobody is signed in on it. Pushes nothing: boot answers the
// user.
void restoreSession(const Store& store, PageSession& page, std::string_view uid);

// Signs the page out.
void endSession(PageSession& page);

// Signs the page out because nobody used it for the practice's time: as endSession, and the push
// says so ({"type": "user", "user": null, "idle": true}), so the page may keep what was being
// typed for the same person to find when they sign in again.
void endIdleSession(PageSession& page);

}  // namespace quelvo::identity

#endif  // QUELVO_CORE_IDENTITY_SESSION_H_
