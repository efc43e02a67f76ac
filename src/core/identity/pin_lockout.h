// PinLockout: the in-memory count of wrong PINs per member. Five wrong PINs in a row lock that
// member for 30 seconds; during the lock no PIN is checked and nothing is counted. The table is
// lost when the program ends, by design: it slows down guessing on the shared computer, it is
// not an audit. Single-threaded.
#ifndef QUELVO_CORE_IDENTITY_PIN_LOCKOUT_H_
#define QUELVO_CORE_IDENTITY_PIN_LOCKOUT_H_

#include <cstdint>
#include <string>
#include <unordered_map>

namespace quelvo::identity {

class PinLockout {
 public:
  static constexpr int kWrongPinsBeforeLock = 5;
  static constexpr int64_t kLockMillis = 30'000;

  // Whole seconds of lock left at `nowMillis`, rounded up; 0 when the member is not locked.
  int64_t secondsLeft(const std::string& memberId, int64_t nowMillis) const;
  // Counts one wrong PIN; the fifth in a row starts a lock and the count starts again.
  void recordWrongPin(const std::string& memberId, int64_t nowMillis);
  // Forgets the member's count and ends a running lock (a right PIN, a PIN reset).
  void clear(const std::string& memberId);

 private:
  struct Entry {
    int wrongPins = 0;
    int64_t lockedUntilMillis = 0;  // 0 when no lock was started
  };
  std::unordered_map<std::string, Entry> entries_;
};

}  // namespace quelvo::identity

#endif  // QUELVO_CORE_IDENTITY_PIN_LOCKOUT_H_
