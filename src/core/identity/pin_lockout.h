// PinLockout: the count of wrong PINs per member. Every five wrong PINs in a row lock that member,
// for longer each time: 30 seconds, then 2 minutes, 10 minutes, and an hour for each further five,
// until a right PIN (or an administrator) starts the count again. During a lock no PIN is checked
// and nothing is counted. The count itself (a PinCount) is kept beside the member's PIN hash in
// the store, so every computer sharing the data counts the same wrong PINs, and its times are by
// the clock of whoever keeps the data; this table mirrors what this process last read or wrote,
// and holds the rules. Single-threaded.
#ifndef QUELVO_CORE_IDENTITY_PIN_LOCKOUT_H_
#define QUELVO_CORE_IDENTITY_PIN_LOCKOUT_H_

#include <cstdint>
#include <string>
#include <unordered_map>

namespace quelvo::identity {

// Wrong PINs since the last lock or right PIN, the locks since the last right PIN, and the end
// of the latest lock (0 when none was started).
struct PinCount {
  int wrongPins = 0;
  int locks = 0;
  int64_t lockedUntilMillis = 0;

  bool empty() const { return wrongPins == 0 && locks == 0 && lockedUntilMillis == 0; }
};

class PinLockout {
 public:
  static constexpr int kWrongPinsBeforeLock = 5;

  // How long the `lock`-th lock in a row lasts (1 for the first).
  static int64_t lockMillis(int lock);
  // Whole seconds of lock left at `nowMillis`, rounded up; 0 when not locked. Never more than
  // the lock's own length, so a clock set back cannot stretch a lock.
  static int64_t secondsLeft(const PinCount& count, int64_t nowMillis);
  // The count after one more wrong PIN: the fifth in a row starts the next lock.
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
