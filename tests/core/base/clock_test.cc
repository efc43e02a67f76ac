#include "core/base/clock.h"

#include <gtest/gtest.h>

namespace quelvo {
namespace {

TEST(SystemClockTest, ReadsAPlausibleWallClock) {
  SystemClock clock;
  // After 2024-01-01 and before 2100-01-01: catches a clock in seconds or microseconds.
  EXPECT_GT(clock.nowMillis(), 1704067200000);
  EXPECT_LT(clock.nowMillis(), 4102444800000);
}

}  // namespace
}  // namespace quelvo
