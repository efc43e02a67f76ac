/*
 * Checks the search for bookable start times, which walks each opening window by its own step and
 * keeps the starts whose whole length fits, misses the busy intervals and lies after now. Most
 * cases fix one of these rules with clock times; the last compares the result with a plain scan
 * over many intervals.
 */
#include "core/appointments/free_starts.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace quelvo::appointments {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr int64_t kMinute = 60'000;
// Minutes after an arbitrary day start, so cases read as clock times.
constexpr int64_t at(int hour, int minute) { return (hour * 60 + minute) * kMinute; }
// Earlier than any start used here, so the comparison with now drops nothing.
constexpr int64_t kLongAgo = -1;

std::vector<int64_t> minutesOf(const std::vector<int64_t>& starts) {
  std::vector<int64_t> out;
  out.reserve(starts.size());
  for (int64_t s : starts) out.push_back(s / kMinute);
  return out;
}

TEST(FreeStartsTest, StepsByTheWindowStepWhileTheWholeLengthFits) {
  const std::vector<OpeningWindow> morning = {{at(9, 0), at(13, 0), 15 * kMinute}};
  const auto fifteen = freeStarts(morning, {}, 15 * kMinute, kLongAgo);
  // 09:00 to 13:00 is 240 minutes, so 16 starts, the last ending exactly at closing. At 30 minutes
  // the step stays 15 and 12:45 no longer fits.
  EXPECT_EQ(fifteen.size(), 16u);
  EXPECT_EQ(fifteen.front(), at(9, 0));
  EXPECT_EQ(fifteen.back(), at(12, 45));
  const auto thirty = freeStarts(morning, {}, 30 * kMinute, kLongAgo);
  EXPECT_EQ(thirty.size(), 15u);
  EXPECT_EQ(thirty.back(), at(12, 30));
}

TEST(FreeStartsTest, BusyTimeRemovesOverlappingStartsButNotTouchingOnes) {
  const std::vector<OpeningWindow> windows = {{at(9, 0), at(11, 0), 15 * kMinute}};
  // A start at 09:45 would end at 10:15 and overlap. 09:30 ends just as the busy time begins and
  // 10:15 starts just as it ends, so both stay.
  const auto starts = freeStarts(windows, {{at(10, 0), at(10, 15)}}, 30 * kMinute, kLongAgo);
  EXPECT_THAT(minutesOf(starts), ElementsAre(540, 555, 570, 615, 630));  // 09:00…09:30, 10:15…
}

TEST(FreeStartsTest, StartsNotLaterThanNowAreDropped) {
  const std::vector<OpeningWindow> windows = {{at(9, 0), at(10, 0), 15 * kMinute}};
  // 09:15 equals now and is dropped; with now at 09:14 it is still offered.
  EXPECT_THAT(minutesOf(freeStarts(windows, {}, 15 * kMinute, at(9, 15))), ElementsAre(570, 585));
  EXPECT_THAT(minutesOf(freeStarts(windows, {}, 15 * kMinute, at(9, 14))),
              ElementsAre(555, 570, 585));
}

TEST(FreeStartsTest, WindowsWithoutAPositiveStepOrALengthOfZeroOfferNothing) {
  // A step of zero or less would never bring the walk to the window's end, so such windows must be
  // skipped.
  const std::vector<OpeningWindow> broken = {{at(9, 0), at(10, 0), 0},
                                             {at(9, 0), at(10, 0), -5 * kMinute}};
  EXPECT_THAT(freeStarts(broken, {}, 15 * kMinute, kLongAgo), IsEmpty());
  const std::vector<OpeningWindow> fine = {{at(9, 0), at(10, 0), 15 * kMinute}};
  EXPECT_THAT(freeStarts(fine, {}, 0, kLongAgo), IsEmpty());
  EXPECT_THAT(freeStarts(fine, {}, -15 * kMinute, kLongAgo), IsEmpty());
}

TEST(FreeStartsTest, EachWindowIsWalkedInOrder) {
  const std::vector<OpeningWindow> windows = {{at(14, 0), at(16, 0), 30 * kMinute},
                                              {at(9, 0), at(9, 30), 15 * kMinute}};
  // Results follow the order of the windows, not of the clock: 14:00 to 15:30 first, then 09:00,
  // the one half hour that fits the second window.
  EXPECT_THAT(minutesOf(freeStarts(windows, {}, 30 * kMinute, kLongAgo)),
              ElementsAre(840, 870, 900, 930, 540));
}

TEST(FreeStartsTest, MatchesAPlainScanOverManyBusyIntervals) {
  // Busy intervals of uneven lengths, some nested, some empty: the index must agree with
  // checking every interval.
  std::vector<BusyInterval> busy;
  // The formula gives the same unsorted intervals on each run: i = 1 is 08:37 to 08:50, while i =
  // 0 and i = 50 are empty.
  for (int i = 0; i < 60; ++i) {
    const int64_t start = at(8, 0) + (i * 37 % 600) * kMinute;
    busy.push_back({start, start + ((i * 13) % 50) * kMinute});
  }
  const std::vector<OpeningWindow> windows = {{at(8, 0), at(20, 0), 5 * kMinute}};
  for (int64_t length : {5 * kMinute, 20 * kMinute, 45 * kMinute}) {
    std::vector<int64_t> expected;
    for (int64_t t = at(8, 0); t + length <= at(20, 0); t += 5 * kMinute) {
      bool free = true;
      // An empty interval strictly inside a candidate still blocks it: one at 08:50 rules out
      // 08:45 to 09:05, but not 08:45 to 08:50.
      for (const BusyInterval& b : busy)
        free = free && !(t < b.endMillis && b.startMillis < t + length);
      if (free) expected.push_back(t);
    }
    EXPECT_EQ(freeStarts(windows, busy, length, kLongAgo), expected);
  }
}

}  // namespace
}  // namespace quelvo::appointments
