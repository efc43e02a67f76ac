#include "core/identity/pin_lockout.h"

namespace quelvo::identity {

int64_t PinLockout::secondsLeft(const std::string& memberId, int64_t nowMillis) const {
  auto it = entries_.find(memberId);
  if (it == entries_.end() || it->second.lockedUntilMillis <= nowMillis) return 0;
  int64_t millisLeft = it->second.lockedUntilMillis - nowMillis;
  return (millisLeft + 999) / 1000;
}

void PinLockout::recordWrongPin(const std::string& memberId, int64_t nowMillis) {
  Entry& entry = entries_[memberId];
  entry.wrongPins += 1;
  if (entry.wrongPins >= kWrongPinsBeforeLock) {
    entry.wrongPins = 0;
    entry.lockedUntilMillis = nowMillis + kLockMillis;
  }
}

void PinLockout::clear(const std::string& memberId) { entries_.erase(memberId); }

}  // namespace quelvo::identity
