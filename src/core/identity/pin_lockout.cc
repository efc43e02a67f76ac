/*
 * Computes lock lengths and the next count in static functions that touch no state, and keeps a
 * table of counts per member on top of them. A member without an entry and one with an empty count
 * mean the same: not locked, nothing counted.
 */
#include "core/identity/pin_lockout.h"

#include <algorithm>
#include <iterator>

namespace quelvo::identity {

int64_t PinLockout::lockMillis(int lock) {
  constexpr int64_t kSteps[] = {30'000, int64_t{2} * 60'000, int64_t{10} * 60'000,
                                int64_t{60} * 60'000};
  constexpr int kLast = static_cast<int>(std::size(kSteps)) - 1;
  // Lock 1 takes index 0 (30 seconds) and lock 4 index 3 (an hour); lock 9 is clamped to index 3
  // as well.
  return kSteps[std::clamp(lock - 1, 0, kLast)];
}

int64_t PinLockout::secondsLeft(const PinCount& count, int64_t nowMillis) {
  if (count.lockedUntilMillis <= nowMillis) return 0;
  // If the clock goes back an hour during a first lock, the difference exceeds 3,600,000 ms, but
  // the result is capped at 30,000.
  int64_t millisLeft =
      std::min(count.lockedUntilMillis - nowMillis, lockMillis(std::max(count.locks, 1)));
  // Rounding up keeps 0 for "not locked": 1 ms left gives 1000 / 1000 = 1 second.
  return (millisLeft + 999) / 1000;
}

PinCount PinLockout::afterWrongPin(PinCount count, int64_t nowMillis) {
  count.wrongPins += 1;
  if (count.wrongPins >= kWrongPinsBeforeLock) {
    // Only the wrong PINs start again; `locks` stays, which makes the next lock longer.
    count.wrongPins = 0;
    count.locks += 1;
    count.lockedUntilMillis = nowMillis + lockMillis(count.locks);
  }
  return count;
}

int64_t PinLockout::secondsLeft(const std::string& memberId, int64_t nowMillis) const {
  auto it = entries_.find(memberId);
  return it == entries_.end() ? 0 : secondsLeft(it->second, nowMillis);
}

void PinLockout::recordWrongPin(const std::string& memberId, int64_t nowMillis) {
  PinCount& count = entries_[memberId];
  count = afterWrongPin(count, nowMillis);
}

void PinLockout::clear(const std::string& memberId) { entries_.erase(memberId); }

void PinLockout::remember(const std::string& memberId, const PinCount& count) {
  if (count.empty()) {
    entries_.erase(memberId);
  } else {
    entries_[memberId] = count;
  }
}

}  // namespace quelvo::identity
