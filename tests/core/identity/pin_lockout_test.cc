/*
 * Drives PinLockout with times passed in as plain milliseconds, so nothing waits on a real clock.
 * Each fifth wrong PIN starts a lock, each lock picks a longer step than the one before up to an
 * hour, and clear sets a member back to the start.
 */
#include "core/identity/pin_lockout.h"

#include <gtest/gtest.h>

namespace quelvo::identity {
namespace {

constexpr int64_t kStart = 1772900000000;

TEST(PinLockoutTest, FifthWrongPinLocksForThirtySecondsCountingDown) {
  PinLockout lockout;
  for (int i = 0; i < 4; ++i) {
    lockout.recordWrongPin("u-a", kStart);
    EXPECT_EQ(lockout.secondsLeft("u-a", kStart), 0) << "after wrong PIN " << i + 1;
  }
  lockout.recordWrongPin("u-a", kStart);
  // Seconds are rounded up: 29,800 ms left reads as 30 and 500 ms as 1, so 0 means the lock is
  // really over.
  EXPECT_EQ(lockout.secondsLeft("u-a", kStart + 200), 30);
  EXPECT_EQ(lockout.secondsLeft("u-a", kStart + 1000), 29);
  EXPECT_EQ(lockout.secondsLeft("u-a", kStart + 29'500), 1);
  EXPECT_EQ(lockout.secondsLeft("u-a", kStart + 30'000), 0);
}

TEST(PinLockoutTest, EachFurtherFiveLockLonger) {
  PinLockout lockout;
  int64_t now = kStart;
  // The last step repeats: from the fourth lock on it stays at 3600 seconds.
  for (int64_t seconds : {30, 120, 600, 3600, 3600, 3600}) {
    for (int i = 0; i < 4; ++i) lockout.recordWrongPin("u-a", now);
    EXPECT_EQ(lockout.secondsLeft("u-a", now), 0);
    lockout.recordWrongPin("u-a", now);
    EXPECT_EQ(lockout.secondsLeft("u-a", now), seconds);
    // Moves to the exact end of the lock. Its running out doesn't forget the earlier locks, or the
    // next round would give 30 again.
    now += seconds * 1000;
    EXPECT_EQ(lockout.secondsLeft("u-a", now), 0);
  }
}

TEST(PinLockoutTest, ALockNeverLastsLongerThanItsStep) {
  PinCount count{.wrongPins = 0, .locks = 1, .lockedUntilMillis = kStart + 30'000};
  // By the timestamps 3,630 seconds are left, but with locks = 1 the answer is capped at that
  // step's 30.
  EXPECT_EQ(PinLockout::secondsLeft(count, kStart - 3'600'000), 30);  // a clock set back
  count.lockedUntilMillis = kStart + 7'200'000;  // a record written by a clock running ahead
  EXPECT_EQ(PinLockout::secondsLeft(count, kStart), 30);
}

TEST(PinLockoutTest, CountsAreKeptPerMember) {
  PinLockout lockout;
  for (int i = 0; i < 5; ++i) lockout.recordWrongPin("u-a", kStart);
  lockout.recordWrongPin("u-b", kStart);
  EXPECT_EQ(lockout.secondsLeft("u-a", kStart), 30);
  EXPECT_EQ(lockout.secondsLeft("u-b", kStart), 0);
}

TEST(PinLockoutTest, ClearEndsALockAndTheCount) {
  PinLockout lockout;
  for (int i = 0; i < 5; ++i) lockout.recordWrongPin("u-a", kStart);
  lockout.clear("u-a");
  EXPECT_EQ(lockout.secondsLeft("u-a", kStart), 0);
  for (int i = 0; i < 4; ++i) lockout.recordWrongPin("u-a", kStart);
  EXPECT_EQ(lockout.secondsLeft("u-a", kStart), 0);
}

}  // namespace
}  // namespace quelvo::identity
