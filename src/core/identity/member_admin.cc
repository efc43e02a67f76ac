#include "core/identity/member_admin.h"

#include <optional>
#include <vector>

#include "core/base/store_error.h"
#include "core/identity/member.h"
#include "core/identity/members.h"
#include "core/identity/pin.h"
#include "core/identity/session.h"
#include "core/identity/sign_in.h"
#include "core/locale/typed_text.h"

namespace quelvo::identity {
namespace {

[[noreturn]] void refuse(const char* code, const char* message) { throw StoreError(code, message); }

// The text when it is given and not empty.
std::optional<std::string> givenText(const std::optional<std::string>& text) {
  // Empty text becomes "not given", so later code has one absent case to handle instead of two.
  if (!text || text->empty()) return std::nullopt;
  return text;
}

void checkProfessionalFree(const Store& store, std::string_view professionalId,
                           std::string_view memberId) {
  if (professionalHasUser(store, professionalId, memberId)) {
    refuse("already-exists", "Ese profesional ya tiene un usuario.");
  }
}

}  // namespace

std::string inviteMember(Store& store, const Invitation& invitation) {
  checkFullName(invitation.fullName);
  checkPinFormat(invitation.pin);
  if (!isRole(invitation.role)) refuse("invalid-argument", kInvalidRoleMessage);

  std::optional<std::string> professionalId;
  if (invitation.role == kRoleProfessional) {
    professionalId = givenText(invitation.professionalId);
    if (!professionalId) refuse("invalid-argument", kChooseProfessionalMessage);
  }

  std::string id = newMemberId();
  Map member{{"email", Value("")},
             {"fullName", Value(locale::trimText(invitation.fullName))},
             {"role", Value(invitation.role)},
             {"active", Value(true)}};
  if (professionalId) member.appendUnique("professionalId", Value(*professionalId));
  member.appendUnique("createdAt", Value(Timestamp::now(store.clock())));
  const std::string hash = pinRecordHash(id, invitation.pin);
  // The professional is checked free in the section that links it, so two computers cannot
  // give one professional two users.
  store.exclusive([&] {
    if (professionalId) {
      checkProfessionalExists(store, *professionalId);
      checkProfessionalFree(store, *professionalId, {});
    }
    store.applyLocked({Write::set(memberPath(id), member),
                       Write::set(pinRecordPath(id), Map{{"hash", Value(hash)}})});
  });
  return id;
}

void updateMember(Store& store, PinLockout& lockout, PageSession& page,
                  const MemberChange& change) {
  const std::optional<std::string> pin = givenText(change.pin);
  std::optional<std::string> pinHashed;
  // Every check and every change of the person in one section and one commit, on the state it
  // writes on: a new PIN and a new role are stored together or not at all.
  const std::string memberId = store.exclusive([&] {
    std::optional<Member> member = memberById(store, change.uid);
    if (!member) refuse("not-found", kNoSuchMemberMessage);

    std::optional<std::string> role = givenText(change.role);
    if (member->dueno && (change.active == false || (role && *role != kRoleAdmin))) {
      refuse("failed-precondition", "Al dueño no se lo puede desactivar ni cambiar de rol.");
    }
    if (role && !isRole(*role)) refuse("invalid-argument", kInvalidRoleMessage);

    const std::string& effectiveRole = role ? *role : member->role;
    // Field names without dots: each is a single-name field path.
    Map changes;
    if (role) changes.appendUnique("role", Value(*role));
    if (change.fullName) {
      checkFullName(*change.fullName);
      changes.appendUnique("fullName", Value(locale::trimText(*change.fullName)));
    }
    if (change.active) changes.appendUnique("active", Value(*change.active));

    std::optional<std::string> givenProfessional =
        change.professionalId ? givenText(*change.professionalId) : std::nullopt;
    if (effectiveRole == kRoleProfessional) {
      std::optional<std::string> professionalId =
          givenProfessional ? givenProfessional : member->professionalId;
      if (!professionalId) refuse("invalid-argument", kChooseProfessionalMessage);
      if (givenProfessional) checkProfessionalExists(store, *givenProfessional);
      // Also refuses to reactivate a professional's user whose professional has meanwhile been
      // linked to someone else.
      checkProfessionalFree(store, *professionalId, member->id);
      changes.appendUnique("professionalId", Value(*professionalId));
    } else if (!member->dueno && role) {
      changes.appendUnique("professionalId", Value(nullptr));  // leaving "MEDICO" unlinks
    } else if (member->dueno && change.professionalId) {
      if (givenProfessional) checkProfessionalExists(store, *givenProfessional);
      changes.appendUnique("professionalId",
                           givenProfessional ? Value(*givenProfessional) : Value(nullptr));
    }

    if (pin) checkPinFormat(*pin);

    // Every check has passed: from here on only writes. A new PIN also ends any sign-in lock.
    // Its hash takes a while: made once, even when the section runs again.
    std::vector<Write> writes;
    if (pin) {
      if (!pinHashed) pinHashed = pinRecordHash(member->id, *pin);
      writes.push_back(memberPinReset(store, member->id, *pinHashed));
    }
    if (!changes.empty()) writes.push_back(Write::updateFields(memberPath(member->id), changes));
    store.applyLocked(writes);
    return member->id;
  });
  if (pin) lockout.clear(memberId);

  if (page.memberId == memberId) {
    std::optional<Member> now = memberById(store, memberId);
    setCurrentMember(page, change.active == false || !now ? nullptr : &*now);
  }
}

}  // namespace quelvo::identity
