/*
 * Keeps two ids on the page in step: memberId, who is signed in now, and signedInHere, the only
 * uid a reload may restore. Signing in or out sets both, then pushes the user; restoring pushes
 * nothing. currentUserOf looks the member up in the store again at each call.
 */
#include "core/identity/session.h"

#include "core/identity/members.h"
#include "core/store/json.h"

namespace quelvo::identity {
namespace {

void pushUser(const PageSession& page, const Value& user) {
  page.send(encodeValue(Value(Map{{"type", Value("user")}, {"user", user}})));
}

}  // namespace

Value currentUserValue(const Member& member) {
  Map claims{{"orgId", Value("local")}, {"role", Value(member.role)}};
  if (member.professionalId) claims.appendUnique("professionalId", Value(*member.professionalId));
  return Value(Map{{"uid", Value(member.id)},
                   {"email", Value("")},
                   {"displayName", Value(member.fullName)},
                   {"claims", Value(std::move(claims))}});
}

Value currentUserOf(const Store& store, const PageSession& page) {
  if (page.memberId.empty()) return Value(nullptr);
  std::optional<Member> member = memberById(store, page.memberId);
  return member ? currentUserValue(*member) : Value(nullptr);
}

void setCurrentMember(PageSession& page, const Member* member) {
  if (member == nullptr) {
    page.memberId.clear();
    page.signedInHere.clear();
    pushUser(page, Value(nullptr));
    return;
  }
  page.memberId = member->id;
  page.signedInHere = member->id;
  pushUser(page, currentUserValue(*member));
}

void restoreSession(const Store& store, PageSession& page, std::string_view uid) {
  std::optional<Member> member;
  // An empty uid has to fail here, since it would equal the empty signedInHere of a signed-out
  // page.
  if (!uid.empty() && uid == page.signedInHere) member = memberById(store, uid);
  if (member && member->active) {
    page.memberId = member->id;
    return;
  }
  // With signedInHere cleared too, a later restore with the same uid fails until someone signs in
  // again.
  page.memberId.clear();
  page.signedInHere.clear();
}

void endSession(PageSession& page) { setCurrentMember(page, nullptr); }

void endIdleSession(PageSession& page) {
  // Clears both ids itself, because setCurrentMember would push a message without the idle mark.
  page.memberId.clear();
  page.signedInHere.clear();
  page.send(encodeValue(
      Value(Map{{"type", Value("user")}, {"user", Value(nullptr)}, {"idle", Value(true)}})));
}

}  // namespace quelvo::identity
