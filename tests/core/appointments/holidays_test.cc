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

TEST(HolidaysTest, Year2026HasSixteenDatesInAssignmentOrder) {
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
      {"2026-06-15", "Paso a la Inmortalidad del General Güemes"},
      {"2026-08-17", "Paso a la Inmortalidad del General San Martín"},
      {"2026-10-12", "Día del Respeto a la Diversidad Cultural"},
      {"2026-11-23", "Día de la Soberanía Nacional"},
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
      {2026, "2026-02-16", "2026-02-17", "2026-04-03", 16},
      {2027, "2027-02-08", "2027-02-09", "2027-03-26", 16},
      {2028, "2028-02-28", "2028-02-29", "2028-04-14", 16},  // leap day
      {2083, "2083-02-15", "2083-02-16", "2083-04-02", 15},  // Good Friday on Malvinas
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
  ASSERT_EQ(entries.size(), 15u);
  EXPECT_EQ(entries[2], (std::pair<std::string, std::string>{"2083-04-02", "Viernes Santo"}));
}

// Worked out from the law by hand: on a Tuesday or Wednesday the holiday goes to the Monday
// before, on a Thursday or Friday to the Monday after, on any other day it stays.
TEST(HolidaysTest, TheFourHolidaysMovedByLawFall2026To2030OnTheseDays) {
  const char* const kGuemes = "Paso a la Inmortalidad del General Güemes";
  const char* const kSanMartin = "Paso a la Inmortalidad del General San Martín";
  const char* const kDiversidad = "Día del Respeto a la Diversidad Cultural";
  const char* const kSoberania = "Día de la Soberanía Nacional";
  const struct {
    const char* kept;   // the day the holiday is kept
    const char* moved;  // its own date, when the law moves it
    const char* name;
  } cases[] = {
      {"2026-06-15", "2026-06-17", kGuemes},      // Wednesday -> Monday before
      {"2026-08-17", nullptr, kSanMartin},        // Monday
      {"2026-10-12", nullptr, kDiversidad},       // Monday
      {"2026-11-23", "2026-11-20", kSoberania},   // Friday -> Monday after
      {"2027-06-21", "2027-06-17", kGuemes},      // Thursday -> Monday after
      {"2027-08-16", "2027-08-17", kSanMartin},   // Tuesday -> Monday before
      {"2027-10-11", "2027-10-12", kDiversidad},  // Tuesday -> Monday before
      {"2027-11-20", nullptr, kSoberania},        // Saturday
      {"2028-06-17", nullptr, kGuemes},           // Saturday
      {"2028-08-21", "2028-08-17", kSanMartin},   // Thursday -> Monday after
      {"2028-10-16", "2028-10-12", kDiversidad},  // Thursday -> Monday after
      {"2028-11-20", nullptr, kSoberania},        // Monday
      {"2029-06-17", nullptr, kGuemes},           // Sunday
      {"2029-08-20", "2029-08-17", kSanMartin},   // Friday -> Monday after
      {"2029-10-15", "2029-10-12", kDiversidad},  // Friday -> Monday after
      {"2029-11-19", "2029-11-20", kSoberania},   // Tuesday -> Monday before
      {"2030-06-17", nullptr, kGuemes},           // Monday
      {"2030-08-17", nullptr, kSanMartin},        // Saturday
      {"2030-10-12", nullptr, kDiversidad},       // Saturday
      {"2030-11-18", "2030-11-20", kSoberania},   // Wednesday -> Monday before
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kept);
    const Map dates = holidaysForYear(std::stoi(std::string(c.kept, 4)));
    EXPECT_EQ(holidayNameIn(dates, c.kept), c.name);
    if (c.moved != nullptr) {
      EXPECT_EQ(holidayNameIn(dates, c.moved), std::nullopt);
    }
    EXPECT_EQ(dates.size(), 16u);
  }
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
