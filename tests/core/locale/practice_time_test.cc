/*
 * Converts between instants in milliseconds and the dates, clock times and minutes of the
 * practice's day, in both directions. Most conversions must give the same result whatever zone the
 * computer is in, so they run under a ZoneOverride set far from Buenos Aires. Two follow the
 * computer instead: computerIsoDate, and parseIsoStart when the text has no offset. Expected
 * instants come from utcMillis, which does its own calendar arithmetic.
 */
#include "core/locale/practice_time.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "locale/zone_override.h"

namespace quelvo::locale {
namespace {

using testing::utcMillis;
using testing::ZoneOverride;

// Instants near the edges of the practice day, where the computer's zone (Tokyo, UTC+9) and
// the practice zone (UTC-3) disagree about the date.
struct InstantCase {
  int64_t millis;
  const char* isoDate;
  const char* clock;
  // Minutes since midnight on the practice's clock: 15:05 is 15 * 60 + 5 = 905.
  int minute;
  // Whole seconds: the milliseconds of the instant are cut off, not rounded, so 23:59:59.999 stays
  // on its own day.
  const char* withOffset;
};

const InstantCase kInstants[] = {
    {utcMillis(2026, 3, 2, 12, 0), "2026-03-02", "09:00", 540, "2026-03-02T09:00:00-03:00"},
    {utcMillis(2026, 3, 3, 2, 59, 59) + 999, "2026-03-02", "23:59", 1439,
     "2026-03-02T23:59:59-03:00"},
    {utcMillis(2026, 3, 3, 3, 0), "2026-03-03", "00:00", 0, "2026-03-03T00:00:00-03:00"},
    {utcMillis(2027, 1, 1, 2, 30), "2026-12-31", "23:30", 1410, "2026-12-31T23:30:00-03:00"},
    {utcMillis(2026, 7, 9, 18, 5, 30) + 750, "2026-07-09", "15:05", 905,
     "2026-07-09T15:05:30-03:00"},
    // Summer time of 2008-2009: the offset written is the one in force at the instant.
    {utcMillis(2009, 1, 15, 12, 0), "2009-01-15", "10:00", 600, "2009-01-15T10:00:00-02:00"},
};

TEST(PracticeTimeTest, InstantsAreSeenInThePracticeZoneWhateverTheComputerZone) {
  for (const char* computer : {"Asia/Tokyo", "UTC", "America/New_York"}) {
    ZoneOverride zone(computer);
    for (const InstantCase& c : kInstants) {
      SCOPED_TRACE(std::string(computer) + " " + c.withOffset);
      EXPECT_EQ(isoDateOf(c.millis), c.isoDate);
      // Takes the current instant as an argument, so it has to agree with isoDateOf for the same
      // one.
      EXPECT_EQ(todayInPractice(c.millis), c.isoDate);
      EXPECT_EQ(clockText(c.millis), c.clock);
      EXPECT_EQ(minuteOfDay(c.millis), c.minute);
      EXPECT_EQ(isoWithOffset(c.millis), c.withOffset);
    }
  }
}

TEST(PracticeTimeTest, ClockMinutesReadsOnlyRealClockTimes) {
  // "24:00" is accepted as the end of a day, 1440, but nothing past it is. Hours and minutes need
  // exactly two digits each.
  const struct {
    const char* text;
    std::optional<int> minutes;
  } cases[] = {
      {"00:00", 0},
      {"09:05", 545},
      {"23:59", 1439},
      {"24:00", 1440},
      {"24:05", std::nullopt},
      {"25:00", std::nullopt},
      {"12:60", std::nullopt},
      {"9:00", std::nullopt},
      {"09:00:00", std::nullopt},
      {"09.00", std::nullopt},
      {"ab:cd", std::nullopt},
      {"", std::nullopt},
      {"-1:00", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(clockMinutes(c.text), c.minutes) << c.text;
  }
}

TEST(PracticeTimeTest, MinutesClockWritesTwoDigitsEach) {
  EXPECT_EQ(minutesClock(0), "00:00");
  EXPECT_EQ(minutesClock(545), "09:05");
  EXPECT_EQ(minutesClock(1439), "23:59");
  EXPECT_EQ(minutesClock(1440), "24:00");
  // Round trip over the whole day in steps of five minutes, with both ends included.
  for (int minutes = 0; minutes <= 1440; minutes += 5) {
    EXPECT_EQ(clockMinutes(minutesClock(minutes)), minutes);
  }
}

TEST(PracticeTimeTest, IsIsoDateAcceptsOnlyDaysThatExist) {
  // 2000 is a leap year because it divides by 400; 1900, among the refused dates below, divides by
  // 100 only and is not.
  for (const char* good : {"2026-03-02", "2024-02-29", "2000-02-29", "2026-12-31", "0999-01-01"}) {
    EXPECT_TRUE(isIsoDate(good)) << good;
  }
  for (const char* bad :
       {"2026-02-29", "1900-02-29", "2026-04-31", "2026-13-01", "2026-00-10", "2026-01-00",
        "2026-3-02", "26-03-02", "2026/03/02", "2026-03-02T00:00", "2026-03-0x", ""}) {
    EXPECT_FALSE(isIsoDate(bad)) << bad;
  }
}

TEST(PracticeTimeTest, WeekdaysAndDayArithmeticFollowTheCalendar) {
  const struct {
    const char* date;
    // Counted from Sunday as 0 to Saturday as 6.
    int weekday;
  } weekdays[] = {{"2026-03-01", 0},
                  {"2026-03-02", 1},
                  {"2026-03-07", 6},
                  {"2024-02-29", 4},
                  {"2000-01-01", 6}};
  for (const auto& c : weekdays) EXPECT_EQ(weekdayOf(c.date), c.weekday) << c.date;

  EXPECT_EQ(addDays("2026-02-28", 1), "2026-03-01");
  EXPECT_EQ(addDays("2024-02-28", 1), "2024-02-29");
  EXPECT_EQ(addDays("2026-12-31", 1), "2027-01-01");
  EXPECT_EQ(addDays("2026-03-01", -1), "2026-02-28");
  // Back over two month ends: 5 days to 31 March, 31 more to 28 February, and the last 12 to the
  // 16th.
  EXPECT_EQ(addDays("2026-04-05", -48), "2026-02-16");
  EXPECT_EQ(addDays("2026-03-02", 0), "2026-03-02");
}

TEST(PracticeTimeTest, DateFunctionsRefuseInvalidDates) {
  // The first has the right shape but names a day that does not exist, so checking the shape alone
  // would let it through.
  for (const char* bad : {"2026-02-30", "mañana", ""}) {
    try {
      weekdayOf(bad);
      FAIL() << bad;
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ(e.what(), "La fecha no es válida.");
    }
    EXPECT_THROW(addDays(bad, 1), std::invalid_argument);
    EXPECT_THROW(practiceMidnight(bad), std::invalid_argument);
    EXPECT_THROW(practiceInstant(bad, 540), std::invalid_argument);
  }
}

TEST(PracticeTimeTest, PracticeWallTimesBecomeInstantsWhateverTheComputerZone) {
  ZoneOverride zone("Asia/Tokyo");
  EXPECT_EQ(practiceMidnight("2026-03-02"), utcMillis(2026, 3, 2, 3, 0));
  EXPECT_EQ(practiceInstant("2026-03-02", 540), utcMillis(2026, 3, 2, 12, 0));
  // Minute 1440 is the midnight that ends the day, the same instant as the start of the next one,
  // also across a year end.
  EXPECT_EQ(practiceInstant("2026-03-02", 1440), practiceMidnight("2026-03-03"));
  EXPECT_EQ(practiceInstant("2026-12-31", 1440), practiceMidnight("2027-01-01"));
  // Summer time began at midnight on 2007-12-30: that midnight never existed, so the day begins
  // at 01:00 summer time, the same instant as 00:00 standard time.
  EXPECT_EQ(practiceMidnight("2007-12-30"), utcMillis(2007, 12, 30, 3, 0));
  // Written back, the instant shows the first wall time that day really had.
  EXPECT_EQ(isoWithOffset(practiceMidnight("2007-12-30")), "2007-12-30T01:00:00-02:00");
  // In summer time the practice is at UTC-2, so 10:00 there is 12:00 UTC, not 13:00.
  EXPECT_EQ(practiceInstant("2009-01-15", 600), utcMillis(2009, 1, 15, 12, 0));
}

TEST(PracticeTimeTest, PlusPracticeDaysKeepsTheWallTime) {
  ZoneOverride zone("Asia/Tokyo");
  const int64_t start = utcMillis(2026, 3, 2, 12, 15);
  // 12:15 UTC is 09:15 at the practice, on both days.
  EXPECT_EQ(plusPracticeDays(start, 1), utcMillis(2026, 3, 3, 12, 15));
  EXPECT_EQ(plusPracticeDays(start, -30), utcMillis(2026, 1, 31, 12, 15));
  // Across the start of summer time the wall time stays 10:00, one hour less in between.
  EXPECT_EQ(isoWithOffset(plusPracticeDays(practiceInstant("2007-12-29", 600), 1)),
            "2007-12-30T10:00:00-02:00");
}

TEST(PracticeTimeTest, ParseIsoStartHonoursAnExplicitOffset) {
  ZoneOverride zone("Asia/Tokyo");
  const int64_t nine = utcMillis(2026, 3, 2, 12, 0);
  // Different spellings of one instant: 08:30 at -03:30 and 21:00 at +09:00 are both 12:00 UTC.
  // Fractions are cut to milliseconds, so .5 adds 500 and .1239 adds 123.
  const struct {
    const char* text;
    int64_t millis;
  } cases[] = {
      {"2026-03-02T09:00:00-03:00", nine},       {"2026-03-02T12:00:00Z", nine},
      {"2026-03-02T12:00:00.000Z", nine},        {"2026-03-02T12:00Z", nine},
      {"2026-03-02T21:00:00+09:00", nine},       {"2026-03-02T12:00:00.5Z", nine + 500},
      {"2026-03-02T12:00:00.1239Z", nine + 123}, {"2026-03-02T08:30:00-03:30", nine},
  };
  for (const auto& c : cases) EXPECT_EQ(parseIsoStart(c.text), c.millis) << c.text;
}

TEST(PracticeTimeTest, ParseIsoStartReadsTextWithoutOffsetInTheComputerZone) {
  // The same wall time gives different instants by zone and season: 09:00 in New York is 14:00 UTC
  // in March before the change, and 13:00 UTC in July.
  const struct {
    const char* zone;
    const char* text;
    int64_t millis;
  } cases[] = {
      {"Asia/Tokyo", "2026-03-02T09:00:00", utcMillis(2026, 3, 2, 0, 0)},
      {"Asia/Tokyo", "2026-03-02T09:00", utcMillis(2026, 3, 2, 0, 0)},
      {"America/Argentina/Buenos_Aires", "2026-03-02T09:00", utcMillis(2026, 3, 2, 12, 0)},
      {"America/New_York", "2026-03-02T09:00", utcMillis(2026, 3, 2, 14, 0)},
      {"America/New_York", "2026-07-02T09:00", utcMillis(2026, 7, 2, 13, 0)},
      // Skipped at the start of summer time: read with the winter offset (03:30 summer time).
      {"America/New_York", "2026-03-08T02:30", utcMillis(2026, 3, 8, 7, 30)},
      // Repeated at its end: the first of the two.
      {"America/New_York", "2026-11-01T01:30", utcMillis(2026, 11, 1, 5, 30)},
  };
  for (const auto& c : cases) {
    // Lives for one pass of the loop, so the previous zone is back before the next case sets its
    // own.
    ZoneOverride zone(c.zone);
    EXPECT_EQ(parseIsoStart(c.text), c.millis) << c.zone << " " << c.text;
  }
}

TEST(PracticeTimeTest, ParseIsoStartRefusesWhatIsNotADateTime) {
  // A date alone, a blank in place of the "T", and one-digit hours are refused. So is 24:00,
  // although clockMinutes accepts it.
  for (const char* bad :
       {"", "2026-03-02", "2026-03-02 09:00", "2026-02-30T09:00", "2026-03-02T24:00",
        "2026-03-02T09:60", "2026-03-02T09:00:60", "2026-03-02T09:00:00.Z", "2026-03-02T09:00+3",
        "2026-03-02T09:00-03", "2026-03-02T09:00:00-03:00x", "2026-03-02T09", "mañana 9hs",
        "2026-03-02T9:00"}) {
    EXPECT_EQ(parseIsoStart(bad), std::nullopt) << bad;
  }
}

TEST(PracticeTimeTest, ComputerIsoDateFollowsTheComputerZone) {
  const int64_t lateEvening = utcMillis(2026, 3, 3, 1, 0);  // 22:00 in Buenos Aires
  {
    // One instant, two dates: 10:00 on the 3rd in Tokyo, 17:00 on the 2nd in Los Angeles.
    ZoneOverride zone("Asia/Tokyo");
    EXPECT_EQ(computerIsoDate(lateEvening), "2026-03-03");
  }
  {
    ZoneOverride zone("America/Los_Angeles");
    EXPECT_EQ(computerIsoDate(lateEvening), "2026-03-02");
  }
  EXPECT_EQ(isoDateOf(lateEvening), "2026-03-02");
}

}  // namespace
}  // namespace quelvo::locale
