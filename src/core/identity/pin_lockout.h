// PinLockout: the count of wrong PINs per member. Five wrong PINs in a row lock that member for
// 30 seconds; during the lock no PIN is checked and nothing is counted. The count itself (a
// PinCount) is kept beside the member's PIN hash in the store, so every computer sharing the
// data counts the same wrong PINs; this table mirrors what this process last read or wrote, and
// holds the rules. Single-threaded.
#ifndef QUELVO_CORE_IDENTITY_PIN_LOCKOUT_H_
#define QUELVO_CORE_IDENTITY_PIN_LOCKOUT_H_

#include <cstdint>
#include <string>
#include <unordered_map>

namespace quelvo::identity {

// Wrong PINs since the last lock or right PIN, and the end of a lock (0 when none was started).
struct PinCount {
  int wrongPins = 0;
  int64_t lockedUntilMillis = 0;

  bool empty() const { return wrongPins == 0 && lockedUntilMillis == 0; }
};

class PinLockout {
 public:
  static constexpr int kWrongPinsBeforeLock = 5;
  static constexpr int64_t kLockMillis = 30'000;

  // Whole seconds of lock left at `nowMillis`, rounded up; 0 when not locked.
  static int64_t secondsLeft(const PinCount& count, int64_t nowMillis);
  // The count after one more wrong PIN: the fifth in a row starts a lock and the count again.
  static PinCount afterWrongPin(PinCount count, int64_t nowMillis);

  int64_t secondsLeft(const std::string& memberId, int64_t nowMillis) const;
  // Counts one wrong PIN; the fifth in a row starts a lock and the count starts again.
  void recordWrongPin(const std::string& memberId, int64_t nowMillis);
  // Forgets the member's count and ends a running lock (a right PIN, a PIN reset).
  void clear(const std::string& memberId);
  // Takes `count` as the member's (as read from the store).
  void remember(const std::string& memberId, const PinCount& count);

 private:
  std::unordered_map<std::string, PinCount> entries_;
};

}  // namespace quelvo::identity

#endif  // QUELVO_CORE_IDENTITY_PIN_LOCKOUT_H_
