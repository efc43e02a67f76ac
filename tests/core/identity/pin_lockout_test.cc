/*
 * Drives PinLockout with instants passed in by hand, so no test waits or reads a clock. Wrong PINs
 * are recorded per member, and the seconds left are then asked for at a chosen instant. The fifth
 * wrong PIN starts a lock of 30 seconds.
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
  // Parts of a second round up: 200 ms in, 29.8 s remain and the answer is 30; at 29,500 ms it is
  // still 1.
  EXPECT_EQ(lockout.secondsLeft("u-a", kStart + 200), 30);
  EXPECT_EQ(lockout.secondsLeft("u-a", kStart + 1000), 29);
  EXPECT_EQ(lockout.secondsLeft("u-a", kStart + 29'500), 1);
  EXPECT_EQ(lockout.secondsLeft("u-a", kStart + 30'000), 0);
}

TEST(PinLockoutTest, AfterALockANewSeriesOfFiveStarts) {
  PinLockout lockout;
  for (int i = 0; i < 5; ++i) lockout.recordWrongPin("u-a", kStart);
  int64_t after = kStart + 30'000;
  // Had the old count outlived the lock, the first of these four would lock again.
  for (int i = 0; i < 4; ++i) lockout.recordWrongPin("u-a", after);
  EXPECT_EQ(lockout.secondsLeft("u-a", after), 0);
  lockout.recordWrongPin("u-a", after);
  EXPECT_EQ(lockout.secondsLeft("u-a", after), 30);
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
