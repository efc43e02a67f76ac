#include "core/identity/sign_in.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "core/activity/activity_recorder.h"
#include "core/base/store_error.h"
#include "core/identity/members.h"
#include "core/identity/pin.h"
#include "core/identity/session.h"
#include "core/locale/typed_text.h"
#include "core/store/paths.h"

namespace quelvo::identity {
namespace {

// A new PIN record replaces the whole document, so it also ends any count or lock. Its hash is
// made before any section: it takes a while, and no commit should wait on it.
Write pinRecordWrite(std::string_view memberId, const std::string& hash) {
  return Write::set(pinRecordPath(memberId), Map{{"hash", Value(hash)}});
}

// The wrong-PIN count lives in the PIN record so that every computer sharing the data reads
// and writes the same one, under the same commit queue. Its times are by the data keeper's
// clock (Store::keeperNowMillis).
constexpr char kWrongPinsField[] = "wrongPins";
constexpr char kLocksField[] = "locks";
constexpr char kLockedUntilField[] = "lockedUntil";
// The lock whose first refused attempt is in the activity record: the others of that lock are
// refused without a line each.
constexpr char kRefusalRecordedField[] = "refusalRecorded";

int64_t numberField(const Document& record, const char* field) {
  const Value* value = record.find(field);
  return value != nullptr && value->isNumber() ? static_cast<int64_t>(value->asNumber()) : 0;
}

PinCount storedPinCount(const Store& store, std::string_view memberId) {
  if (!isDocumentId(memberId)) return {};
  DocumentPtr record = store.get(pinRecordPath(memberId));
  if (record == nullptr) return {};
  return {.wrongPins = static_cast<int>(numberField(*record, kWrongPinsField)),
          .locks = static_cast<int>(numberField(*record, kLocksField)),
          .lockedUntilMillis = numberField(*record, kLockedUntilField)};
}

Write pinCountWrite(std::string_view memberId, const PinCount& count) {
  return Write::set(pinRecordPath(memberId),
                    Map{{kWrongPinsField, Value(int64_t{count.wrongPins})},
                        {kLocksField, Value(int64_t{count.locks})},
                        {kLockedUntilField, Value(count.lockedUntilMillis)}},
                    /*merge=*/true);
}

// "Esperá 30 segundos." while under a minute, then in whole minutes (rounded up) and the hour, so
// a long lock does not read as thousands of seconds.
std::string lockMessage(int64_t secondsLeft) {
  std::string wait;
  if (secondsLeft < 60) {
    wait = std::to_string(secondsLeft) + " segundos";
  } else if (secondsLeft < 3600) {
    const int64_t minutes = (secondsLeft + 59) / 60;
    wait = minutes == 1 ? "1 minuto" : std::to_string(minutes) + " minutos";
  } else {
    wait = "1 hora";
  }
  return "Demasiados intentos. Esperá " + wait + ".";
}

void refuseWhileLocked(int64_t secondsLeft) {
  if (secondsLeft > 0) throw StoreError("resource-exhausted", lockMessage(secondsLeft));
}

activity::Activity pinActivity(std::string action, std::string_view memberId, Map details = {}) {
  activity::Activity entry;
  entry.action = std::move(action);
  entry.memberId = std::string(memberId);
  entry.record = memberPath(memberId);
  entry.details = std::move(details);
  return entry;
}

// The activity a wrong PIN leaves: a wrong PIN, or the lock it started.
activity::Activity wrongPinActivity(std::string_view action, std::string_view memberId,
                                    const PinCount& count) {
  if (count.wrongPins == 0) {
    return pinActivity("signIn.locked", memberId,
                       Map{{"lock", Value(int64_t{count.locks})},
                           {"seconds", Value(PinLockout::lockMillis(count.locks) / 1000)}});
  }
  return pinActivity(std::string(action), memberId,
                     Map{{"wrongPins", Value(int64_t{count.wrongPins})}});
}

// The first refused attempt of a lock goes in the activity record, with the mark that it did.
// Answers the refusal to throw once the section is over.
StoreError refuseLocked(Store& store, const std::string& id, const PinCount& count,
                        int64_t secondsLeft) {
  DocumentPtr record = store.get(pinRecordPath(id));
  if (record != nullptr && numberField(*record, kRefusalRecordedField) != count.lockedUntilMillis) {
    activity::recordWithCommit(
        store, {pinActivity("signIn.refused", id, Map{{"secondsLeft", Value(secondsLeft)}})});
    store.applyLocked(
        {Write::set(pinRecordPath(id), Map{{kRefusalRecordedField, Value(count.lockedUntilMillis)}},
                    /*merge=*/true)});
  }
  return StoreError("resource-exhausted", lockMessage(secondsLeft));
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

// Checks a PIN against a record once per record text: a section run again does not pay for
// the slow hash twice.
class PinCheck {
 public:
  PinCheck(std::string_view memberId, std::string_view pin) : memberId_(memberId), pin_(pin) {}
  bool matches(const std::string& stored) {
    if (!checked_ || checkedAgainst_ != stored) {
      result_ = pinMatches(stored, memberId_, pin_);
      checkedAgainst_ = stored;
      checked_ = true;
    }
    return result_;
  }

 private:
  std::string_view memberId_;
  std::string_view pin_;
  bool checked_ = false;
  bool result_ = false;
  std::string checkedAgainst_;
};

// What a section decided, thrown once it is over: what it wrote is stored.
struct Outcome {
  std::optional<Member> member;
  std::optional<StoreError> refusal;
};

// Reads the count, checks the lock and the PIN, and writes the new count with the activity
// entry in one section, so two computers trying PINs for the same person at once add up.
// Answers the member on a right PIN.
std::optional<Member> checkPin(Store& store, PinLockout& lockout, const std::string& id,
                               std::string_view pin) {
  PinCheck check(id, pin);
  Outcome outcome = store.exclusive([&]() -> Outcome {
    const int64_t now = store.keeperNowMillis();
    PinCount count = storedPinCount(store, id);
    lockout.remember(id, count);
    if (int64_t left = PinLockout::secondsLeft(count, now); left > 0) {
      return {std::nullopt, refuseLocked(store, id, count, left)};
    }
    auto [member, stored] = signInRecord(store, id);
    if (!check.matches(stored)) {
      count = PinLockout::afterWrongPin(count, now);
      activity::recordWithCommit(store, {wrongPinActivity("signIn.wrongPin", id, count)});
      store.applyLocked({pinCountWrite(id, count)});
      lockout.remember(id, count);
      return {};
    }
    std::vector<Write> writes;
    if (!count.empty()) writes.push_back(pinCountWrite(id, PinCount{}));
    activity::recordWithCommit(store, {pinActivity("signIn.ok", id)});
    store.applyLocked(writes);
    lockout.clear(id);
    return {std::move(member), std::nullopt};
  });
  if (outcome.refusal) throw *outcome.refusal;
  return outcome.member;
}

// When no commit can be made (the server out of reach) the count cannot be written: the PIN is
// checked against what memory holds, and wrong ones are counted by this process alone, so
// people can still sign in and read what the computer holds. The server's clock cannot be read
// either: a lock the record holds counts by this computer's clock, at most for its own length.
std::optional<Member> checkPinWithoutWriting(const Store& store, PinLockout& lockout,
                                             const std::string& id, std::string_view pin) {
  const int64_t now = store.clock().nowMillis();
  refuseWhileLocked(std::max(lockout.secondsLeft(id, now),
                             PinLockout::secondsLeft(storedPinCount(store, id), now)));
  auto [member, stored] = signInRecord(store, id);
  if (!pinMatches(stored, id, pin)) {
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

  std::string id = newMemberId();
  Map member{{"email", Value("")},
             {"fullName", Value(locale::trimText(fullName))},
             {"role", Value(kRoleAdmin)},
             {"active", Value(true)},
             {"dueno", Value(true)}};
  if (professionalId) member.appendUnique("professionalId", Value(*professionalId));
  member.appendUnique("createdAt", Value(Timestamp::now(store.clock())));
  const std::string hash = pinRecordHash(id, pin);
  // Checked in the section that writes: two computers setting up one empty server at once make
  // one owner, and the second is told there is one.
  store.exclusive([&] {
    if (hasOwner(store)) throw StoreError("failed-precondition", "Este equipo ya tiene dueño.");
    if (professionalId) checkProfessionalExists(store, *professionalId);
    store.applyLocked({Write::set(memberPath(id), member), pinRecordWrite(id, hash)});
  });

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

int64_t lockoutSecondsLeft(const Store& store, std::string_view memberId) {
  return lockoutSecondsLeft(store, store.keeperNowMillis(), memberId);
}

void changeMyPin(Store& store, const PageSession& page, std::string_view currentPin,
                 std::string_view newPin) {
  if (page.memberId.empty()) throw StoreError("permission-denied", kSignInFirstMessage);
  checkPinFormat(newPin);
  const std::string id = page.memberId;
  const std::string newHash = pinRecordHash(id, newPin);
  PinCheck check(id, currentPin);
  std::optional<StoreError> refusal = store.exclusive([&]() -> std::optional<StoreError> {
    const int64_t now = store.keeperNowMillis();
    PinCount count = storedPinCount(store, id);
    if (int64_t left = PinLockout::secondsLeft(count, now); left > 0) {
      return refuseLocked(store, id, count, left);
    }
    std::optional<std::string> stored = storedPinHash(store, id);
    if (!stored) return StoreError("permission-denied", kWrongCurrentPinMessage);
    if (!check.matches(*stored)) {
      // Counted as a wrong PIN at the keypad is: the person at the screen may not be the one
      // who signed in.
      count = PinLockout::afterWrongPin(count, now);
      activity::recordWithCommit(store, {wrongPinActivity("pin.wrongCurrent", id, count)});
      store.applyLocked({pinCountWrite(id, count)});
      return StoreError("permission-denied", kWrongCurrentPinMessage);
    }
    activity::recordWithCommit(store, {pinActivity("pin.change", id)});
    store.applyLocked({pinRecordWrite(id, newHash)});
    return std::nullopt;
  });
  if (refusal) throw *refusal;
}

Write memberPinReset(Store& store, std::string_view memberId, const std::string& hash) {
  activity::Activity reset = pinActivity("member.pinReset", memberId);
  reset.memberId.clear();  // who reset it: the scope's member
  activity::recordWithCommit(store, {std::move(reset)});
  return pinRecordWrite(memberId, hash);
}

void setMemberPin(Store& store, PinLockout& lockout, std::string_view memberId,
                  std::string_view pin) {
  checkPinFormat(pin);
  if (!memberById(store, memberId)) throw StoreError("not-found", "Esa persona no existe.");
  const std::string hash = pinRecordHash(memberId, pin);
  store.exclusive([&] { store.applyLocked({memberPinReset(store, memberId, hash)}); });
  lockout.clear(std::string(memberId));
}

void unlockMember(Store& store, PinLockout& lockout, std::string_view memberId) {
  if (!memberById(store, memberId)) throw StoreError("not-found", "Esa persona no existe.");
  store.exclusive([&] {
    const PinCount before = storedPinCount(store, memberId);
    activity::Activity unlock = pinActivity(
        "member.unlock", memberId,
        Map{{"secondsLeft", Value(PinLockout::secondsLeft(before, store.keeperNowMillis()))},
            {"wrongPins", Value(int64_t{before.wrongPins})}});
    unlock.memberId.clear();
    activity::recordWithCommit(store, {std::move(unlock)});
    store.applyLocked({pinCountWrite(memberId, PinCount{})});
  });
  lockout.clear(std::string(memberId));
}

std::vector<MemberLock> memberLocks(const Store& store) {
  const int64_t now = store.keeperNowMillis();
  std::vector<MemberLock> locks;
  for (const Member& member : listMembers(store)) {
    const PinCount count = storedPinCount(store, member.id);
    const int64_t left = PinLockout::secondsLeft(count, now);
    if (left == 0 && count.wrongPins == 0) continue;
    locks.push_back({member.id, left, count.wrongPins, count.locks});
  }
  return locks;
}

}  // namespace quelvo::identity
