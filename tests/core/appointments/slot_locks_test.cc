/*
 * Checks that slotLockIds splits an interval into five-minute cells, each named by the given id
 * and the cell's UTC start.
 */
#include "core/appointments/slot_locks.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "locale/zone_override.h"

namespace quelvo::appointments {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(SlotLockIdsTest, NamesEachFiveMinuteCellByItsUtcStart) {
  // 09:00 to 09:15 on 2026-03-02 in Buenos Aires (UTC-3).
  const int64_t start = testing::utcMillis(2026, 3, 2, 12, 0);
  // 900,000 ms is fifteen minutes. The cell starting at the end, 12:15, is not taken, so
  // back-to-back appointments share none.
  EXPECT_THAT(slotLockIds("p1", start, start + 900'000),
              ElementsAre("p1_202603021200", "p1_202603021205", "p1_202603021210"));
}

TEST(SlotLockIdsTest, CellsRunAcrossUtcMidnightAndIgnoreTheComputerZone) {
  // In Tokyo 23:55 UTC is already 08:55 on 1 January, so local time would change both names.
  testing::ZoneOverride zone("Asia/Tokyo");
  const int64_t start = testing::utcMillis(2026, 12, 31, 23, 55);
  EXPECT_THAT(slotLockIds("abc", start, start + 600'000),
              ElementsAre("abc_202612312355", "abc_202701010000"));
}

TEST(SlotLockIdsTest, AnEmptyIntervalTakesNoCell) {
  const int64_t start = testing::utcMillis(2026, 3, 2, 12, 0);
  EXPECT_THAT(slotLockIds("p1", start, start), IsEmpty());
}

}  // namespace
}  // namespace quelvo::appointments
