#include "core/identity/sign_in.h"

#include <sodium.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "core/identity/members.h"
#include "core/identity/pin.h"
#include "core/identity/session.h"
#include "core/locale/typed_text.h"
#include "core/store/paths.h"
#include "core/store/store_error.h"

namespace quelvo::identity {
namespace {

// Both are hex digests; comparing in constant time keeps the check from leaking how much of a
// guess matched.
bool sameHash(const std::string& a, const std::string& b) {
  return a.size() == b.size() && sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

// A new PIN record replaces the whole document, so it also ends any count or lock.
Write pinRecordWrite(std::string_view memberId, std::string_view pin) {
  return Write::set(pinRecordPath(memberId), Map{{"hash", Value(pinHash(memberId, pin))}});
}

// The wrong-PIN count lives in the PIN record so that every computer sharing the data reads
// and writes the same one, under the same commit queue.
constexpr char kWrongPinsField[] = "wrongPins";
constexpr char kLockedUntilField[] = "lockedUntil";

int64_t numberField(const Document& record, const char* field) {
  const Value* value = record.find(field);
  return value != nullptr && value->isNumber() ? static_cast<int64_t>(value->asNumber()) : 0;
}

PinCount storedPinCount(const Store& store, std::string_view memberId) {
  if (!isDocumentId(memberId)) return {};
  DocumentPtr record = store.get(pinRecordPath(memberId));
  if (record == nullptr) return {};
  return {.wrongPins = static_cast<int>(numberField(*record, kWrongPinsField)),
          .lockedUntilMillis = numberField(*record, kLockedUntilField)};
}

Write pinCountWrite(std::string_view memberId, const PinCount& count) {
  return Write::set(pinRecordPath(memberId),
                    Map{{kWrongPinsField, Value(int64_t{count.wrongPins})},
                        {kLockedUntilField, Value(count.lockedUntilMillis)}},
                    /*merge=*/true);
}

void refuseWhileLocked(int64_t secondsLeft) {
  if (secondsLeft > 0) {
    throw StoreError("resource-exhausted",
                     "Demasiados intentos. Esperá " + std::to_string(secondsLeft) + " segundos.");
  }
}

// The member `id` when they may sign in at all, with their stored PIN hash.
std::pair<Member, std::string> signInRecord(const Store& store, const std::string& id) {
  std::optional<Member> member = memberById(store, id);
  std::optional<std::string> stored = storedPinHash(store, id);
  if (!member || !member->active || !stored) {
    throw StoreError("permission-denied", kCannotSignInMessage);
  }
  return {std::move(*member), std::move(*stored)};
}

// Reads the count, checks the lock and the PIN, and writes the new count in one section, so two
// computers trying PINs for the same person at once add up. Answers the member on a right PIN.
std::optional<Member> checkPin(Store& store, PinLockout& lockout, const std::string& id,
                               std::string_view pin) {
  return store.exclusive([&]() -> std::optional<Member> {
    const int64_t now = store.clock().nowMillis();
    PinCount count = storedPinCount(store, id);
    lockout.remember(id, count);
    refuseWhileLocked(PinLockout::secondsLeft(count, now));
    auto [member, stored] = signInRecord(store, id);
    if (!sameHash(pinHash(id, pin), stored)) {
      count = PinLockout::afterWrongPin(count, now);
      store.applyLocked({pinCountWrite(id, count)});
      lockout.remember(id, count);
      return std::nullopt;
    }
    if (!count.empty()) store.applyLocked({pinCountWrite(id, PinCount{})});
    lockout.clear(id);
    return member;
  });
}

// When no commit can be made (the server out of reach) the count cannot be written: the PIN is
// checked against what memory holds, and wrong ones are counted by this process alone, so
// people can still sign in and read what the computer holds.
std::optional<Member> checkPinWithoutWriting(const Store& store, PinLockout& lockout,
                                             const std::string& id, std::string_view pin) {
  const int64_t now = store.clock().nowMillis();
  refuseWhileLocked(std::max(lockout.secondsLeft(id, now),
                             PinLockout::secondsLeft(storedPinCount(store, id), now)));
  auto [member, stored] = signInRecord(store, id);
  if (!sameHash(pinHash(id, pin), stored)) {
    lockout.recordWrongPin(id, now);
    return std::nullopt;
  }
  lockout.clear(id);
  return member;
}

}  // namespace

std::string createOwner(Store& store, PageSession& page, std::string_view fullName,
                        std::string_view pin, const std::optional<std::string>& professionalId) {
  checkFullName(fullName);
  checkPinFormat(pin);
  if (hasOwner(store)) throw StoreError("failed-precondition", "Este equipo ya tiene dueño.");
  if (professionalId) checkProfessionalExists(store, *professionalId);

  std::string id = newMemberId();
  Map member{{"email", Value("")},
             {"fullName", Value(locale::trimText(fullName))},
             {"role", Value(kRoleAdmin)},
             {"active", Value(true)},
             {"dueno", Value(true)}};
  if (professionalId) member.appendUnique("professionalId", Value(*professionalId));
  member.appendUnique("createdAt", Value(Timestamp::now(store.clock())));
  store.commit({Write::set(memberPath(id), std::move(member)), pinRecordWrite(id, pin)});

  std::optional<Member> created = memberById(store, id);
  setCurrentMember(page, created ? &*created : nullptr);
  return id;
}

bool signInWithPin(Store& store, PinLockout& lockout, PageSession& page, std::string_view memberId,
                   std::string_view pin) {
  const std::string id(memberId);
  std::optional<Member> member;
  try {
    member = checkPin(store, lockout, id, pin);
  } catch (const HostError&) {
    member = checkPinWithoutWriting(store, lockout, id, pin);
  }
  if (!member) return false;
  setCurrentMember(page, &*member);
  return true;
}

int64_t lockoutSecondsLeft(const PinLockout& lockout, int64_t nowMillis,
                           std::string_view memberId) {
  return lockout.secondsLeft(std::string(memberId), nowMillis);
}

int64_t lockoutSecondsLeft(const Store& store, int64_t nowMillis, std::string_view memberId) {
  return PinLockout::secondsLeft(storedPinCount(store, memberId), nowMillis);
}

void changeMyPin(Store& store, const PageSession& page, std::string_view currentPin,
                 std::string_view newPin) {
  if (page.memberId.empty()) throw StoreError("permission-denied", kSignInFirstMessage);
  checkPinFormat(newPin);
  std::optional<std::string> stored = storedPinHash(store, page.memberId);
  if (!stored || !sameHash(pinHash(page.memberId, currentPin), *stored)) {
    throw StoreError("permission-denied", kWrongCurrentPinMessage);
  }
  store.commit({pinRecordWrite(page.memberId, newPin)});
}

void setMemberPin(Store& store, PinLockout& lockout, std::string_view memberId,
                  std::string_view pin) {
  checkPinFormat(pin);
  if (!memberById(store, memberId)) throw StoreError("not-found", "Esa persona no existe.");
  store.commit({pinRecordWrite(memberId, pin)});
  lockout.clear(std::string(memberId));
}

}  // namespace quelvo::identity
