#include "core/appointments/holidays.h"

#include <cstdio>
#include <span>

#include "core/locale/practice_time.h"

namespace quelvo::appointments {
namespace {

struct FixedHoliday {
  const char* monthDay;  // "MM-dd"
  const char* name;
};

constexpr FixedHoliday kFixedHolidays[] = {
    {"01-01", "Año Nuevo"},
    {"03-24", "Día de la Memoria"},
    {"04-02", "Malvinas"},
    {"05-01", "Día del Trabajador"},
    {"05-25", "Revolución de Mayo"},
    {"06-20", "Día de la Bandera"},
    {"07-09", "Día de la Independencia"},
    {"12-08", "Inmaculada Concepción"},
    {"12-25", "Navidad"},
};

// Holidays that move by law: on a Tuesday or Wednesday to the Monday before, on a Thursday or
// Friday to the Monday after; on other days they stay.
constexpr FixedHoliday kMovableHolidays[] = {
    {"06-17", "Paso a la Inmortalidad del General Güemes"},
    {"08-17", "Paso a la Inmortalidad del General San Martín"},
    {"10-12", "Día del Respeto a la Diversidad Cultural"},
    {"11-20", "Día de la Soberanía Nacional"},
};

// Days to add to reach the day a movable holiday is kept, by weekday (Sunday = 0).
constexpr int kMoveByWeekday[] = {0, 0, -1, -2, 4, 3, 0};

struct DatedHoliday {
  const char* isoDate;
  const char* name;
};

// Holidays decreed for one year (moved or extra days), laid over the computed ones. Enter a
// year's decree here; 2026 and 2027 so far confirm the fixed dates only.
constexpr DatedHoliday kDecreed2026[] = {
    {"2026-01-01", "Año Nuevo"},
    {"2026-03-24", "Día de la Memoria"},
    {"2026-04-02", "Malvinas"},
    {"2026-05-01", "Día del Trabajador"},
    {"2026-05-25", "Revolución de Mayo"},
    {"2026-06-20", "Día de la Bandera"},
    {"2026-07-09", "Día de la Independencia"},
    {"2026-12-08", "Inmaculada Concepción"},
    {"2026-12-25", "Navidad"},
};

constexpr DatedHoliday kDecreed2027[] = {
    {"2027-01-01", "Año Nuevo"},
    {"2027-03-24", "Día de la Memoria"},
    {"2027-04-02", "Malvinas"},
    {"2027-05-01", "Día del Trabajador"},
    {"2027-05-25", "Revolución de Mayo"},
    {"2027-06-20", "Día de la Bandera"},
    {"2027-07-09", "Día de la Independencia"},
    {"2027-12-08", "Inmaculada Concepción"},
    {"2027-12-25", "Navidad"},
};

std::span<const DatedHoliday> decreedFor(int year) {
  switch (year) {
    case 2026:
      return kDecreed2026;
    case 2027:
      return kDecreed2027;
    default:
      return {};
  }
}

std::string yearText(int year) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d", year);
  return text;
}

}  // namespace

// The anonymous Gregorian algorithm (Meeus/Jones/Butcher).
std::string easterSunday(int year) {
  const int a = year % 19;
  const int b = year / 100;
  const int c = year % 100;
  const int d = b / 4;
  const int e = b % 4;
  const int f = (b + 8) / 25;
  const int g = (b - f + 1) / 3;
  const int h = (19 * a + b - d - g + 15) % 30;
  const int i = c / 4;
  const int k = c % 4;
  const int l = (32 + 2 * e + 2 * i - h - k) % 7;
  const int m = (a + 11 * h + 22 * l) / 451;
  const int month = (h + l - 7 * m + 114) / 31;
  const int day = (h + l - 7 * m + 114) % 31 + 1;
  char text[16];
  std::snprintf(text, sizeof text, "-%02d-%02d", month, day);
  return yearText(year) + text;
}

Map holidaysForYear(int year) {
  Map dates;
  const std::string prefix = yearText(year) + "-";
  for (const FixedHoliday& holiday : kFixedHolidays) {
    dates.set(prefix + holiday.monthDay, holiday.name);
  }
  const std::string easter = easterSunday(year);
  dates.set(locale::addDays(easter, -48), "Carnaval");
  dates.set(locale::addDays(easter, -47), "Carnaval");
  dates.set(locale::addDays(easter, -2), "Viernes Santo");
  for (const FixedHoliday& holiday : kMovableHolidays) {
    const std::string date = prefix + holiday.monthDay;
    dates.set(locale::addDays(date, kMoveByWeekday[locale::weekdayOf(date)]), holiday.name);
  }
  for (const DatedHoliday& holiday : decreedFor(year)) dates.set(holiday.isoDate, holiday.name);
  return dates;
}

std::optional<std::string> holidayNameIn(const Map& dates, std::string_view isoDate) {
  const Value* name = dates.find(isoDate);
  if (name == nullptr || !name->isString()) return std::nullopt;
  return name->asString();
}

}  // namespace quelvo::appointments
