#include "core/appointments/holidays.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace quelvo::appointments {
namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

Entries entriesOf(const Map& dates) {
  Entries entries;
  for (const auto& [date, name] : dates) entries.emplace_back(date, name.asString());
  return entries;
}

TEST(HolidaysTest, EasterSundayFollowsTheGregorianComputus) {
  const struct {
    int year;
    const char* easter;
  } cases[] = {
      {2024, "2024-03-31"}, {2025, "2025-04-20"}, {2026, "2026-04-05"},
      {2027, "2027-03-28"}, {2038, "2038-04-25"},  // the latest possible
      {2285, "2285-03-22"},                        // the earliest possible
      {2083, "2083-04-04"}, {2000, "2000-04-23"}, {1961, "1961-04-02"},
  };
  for (const auto& c : cases) EXPECT_EQ(easterSunday(c.year), c.easter) << c.year;
}

TEST(HolidaysTest, Year2026HasTwelveDatesInAssignmentOrder) {
  const Entries expected = {
      {"2026-01-01", "Año Nuevo"},
      {"2026-03-24", "Día de la Memoria"},
      {"2026-04-02", "Malvinas"},
      {"2026-05-01", "Día del Trabajador"},
      {"2026-05-25", "Revolución de Mayo"},
      {"2026-06-20", "Día de la Bandera"},
      {"2026-07-09", "Día de la Independencia"},
      {"2026-12-08", "Inmaculada Concepción"},
      {"2026-12-25", "Navidad"},
      {"2026-02-16", "Carnaval"},
      {"2026-02-17", "Carnaval"},
      {"2026-04-03", "Viernes Santo"},
  };
  EXPECT_EQ(entriesOf(holidaysForYear(2026)), expected);
}

TEST(HolidaysTest, MovableHolidaysFollowEaster) {
  const struct {
    int year;
    const char* carnavalMonday;
    const char* carnavalTuesday;
    const char* goodFriday;
    size_t count;
  } cases[] = {
      {2026, "2026-02-16", "2026-02-17", "2026-04-03", 12},
      {2027, "2027-02-08", "2027-02-09", "2027-03-26", 12},
      {2028, "2028-02-28", "2028-02-29", "2028-04-14", 12},  // leap day
      {2083, "2083-02-15", "2083-02-16", "2083-04-02", 11},  // Good Friday on Malvinas
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.year);
    const Map dates = holidaysForYear(c.year);
    EXPECT_EQ(holidayNameIn(dates, c.carnavalMonday), "Carnaval");
    EXPECT_EQ(holidayNameIn(dates, c.carnavalTuesday), "Carnaval");
    EXPECT_EQ(holidayNameIn(dates, c.goodFriday), "Viernes Santo");
    EXPECT_EQ(dates.size(), c.count);
  }
}

TEST(HolidaysTest, ALaterAssignmentRenamesTheDateInItsFirstPlace) {
  const Entries entries = entriesOf(holidaysForYear(2083));
  ASSERT_EQ(entries.size(), 11u);
  EXPECT_EQ(entries[2], (std::pair<std::string, std::string>{"2083-04-02", "Viernes Santo"}));
}

TEST(HolidaysTest, HolidayNameInLooksUpOnlyTextEntries) {
  const Map dates{{"2026-04-02", "Malvinas"}, {"2026-05-01", 1}, {"2026-12-25", nullptr}};
  EXPECT_EQ(holidayNameIn(dates, "2026-04-02"), "Malvinas");
  EXPECT_EQ(holidayNameIn(dates, "2026-04-03"), std::nullopt);
  EXPECT_EQ(holidayNameIn(dates, "2026-05-01"), std::nullopt);
  EXPECT_EQ(holidayNameIn(dates, "2026-12-25"), std::nullopt);
  EXPECT_EQ(holidayNameIn(Map{}, "2026-04-02"), std::nullopt);
}

}  // namespace
}  // namespace quelvo::appointments
