// Signing in and PINs: the owner made by first-run setup, sign-in with a PIN and its lockout,
// and the two ways a PIN changes (the member's own change, an administrator's reset). Every
// write is one commit, all or nothing; time comes from the store's clock. Single-threaded.
#ifndef QUELVO_CORE_IDENTITY_SIGN_IN_H_
#define QUELVO_CORE_IDENTITY_SIGN_IN_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/identity/page_session.h"
#include "core/identity/pin_lockout.h"
#include "core/store/store.h"

namespace quelvo::identity {

inline constexpr char kCannotSignInMessage[] = "Esa persona no puede ingresar.";
inline constexpr char kSignInFirstMessage[] = "Ingresá primero.";
inline constexpr char kWrongCurrentPinMessage[] = "El PIN actual no es correcto.";

// Creates the owner ("ADMIN", `dueno`) with its PIN record in one commit and signs them in on
// the page; answers the new id. Refuses with "Este equipo ya tiene dueño." while an active
// owner with a PIN exists. `professionalId` (a professional working alone) must exist.
std::string createOwner(Store& store, PageSession& page, std::string_view fullName,
                        std::string_view pin, const std::optional<std::string>& professionalId);

// True and the member signed in on the page when the PIN is right; false (one more wrong PIN
// counted in the store, in the same commit as its activity entry) when it is wrong. Locks are
// measured by the clock of whoever keeps the data. Throws "resource-exhausted" while the
// member is locked (the PIN is then not checked) and "permission-denied" for a member who cannot
// sign in.
bool signInWithPin(Store& store, PinLockout& lockout, PageSession& page, std::string_view memberId,
                   std::string_view pin);

// Whole seconds of lock left for the member, rounded up; 0 when not locked. The first asks what
// this process last saw; the second the store, which every computer sharing the data writes.
int64_t lockoutSecondsLeft(const PinLockout& lockout, int64_t nowMillis, std::string_view memberId);
int64_t lockoutSecondsLeft(const Store& store, int64_t nowMillis, std::string_view memberId);
// The same by the clock of whoever keeps the data (the server's, on a server).
int64_t lockoutSecondsLeft(const Store& store, std::string_view memberId);

// The member signed in on the page changes their own PIN. A wrong current PIN is refused and
// counted in the same record as wrong PINs at sign-in, so it locks the same way: whoever stands
// at a computer left signed in cannot try PINs there either.
void changeMyPin(Store& store, const PageSession& page, std::string_view currentPin,
                 std::string_view newPin);

// Sets the member's PIN (an administrator's reset) and ends any count or lock on it.
void setMemberPin(Store& store, PinLockout& lockout, std::string_view memberId,
                  std::string_view pin);
// The same inside a section that writes more: answers the write of the member's new PIN record
// (`hash` from pinRecordHash, made before the section) and notes the reset for the section's
// commit in the activity record. The caller clears the member's lockout once it is stored.
Write memberPinReset(Store& store, std::string_view memberId, const std::string& hash);

// Ends the member's count and any lock (an administrator's doing, recorded).
void unlockMember(Store& store, PinLockout& lockout, std::string_view memberId);

// A member with wrong PINs counted: the seconds of lock left (0 when none runs), the wrong PINs
// since the last lock, and the locks since the last right PIN.
struct MemberLock {
  std::string memberId;
  int64_t secondsLeft = 0;
  int wrongPins = 0;
  int locks = 0;
};
// Every member who is locked or has wrong PINs counted, in listMembers order, by the data
// keeper's clock.
std::vector<MemberLock> memberLocks(const Store& store);

}  // namespace quelvo::identity

#endif  // QUELVO_CORE_IDENTITY_SIGN_IN_H_
