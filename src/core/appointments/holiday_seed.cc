#include "core/appointments/holiday_seed.h"

#include <charconv>
#include <cstdio>
#include <string>
#include <vector>

#include "core/appointments/holidays.h"
#include "core/appointments/records.h"
#include "core/locale/practice_time.h"

namespace quelvo::appointments {
namespace {

std::string yearPath(int year) {
  char digits[8];
  std::snprintf(digits, sizeof digits, "%04d", year);
  return documentPath(kHolidays, digits);
}

Map storedDates(const Store& store, const std::string& path) {
  DocumentPtr document = store.get(path);
  if (document == nullptr) return Map();
  const Value* dates = document->find("dates");
  return dates != nullptr && dates->isMap() ? dates->asMap() : Map();
}

int yearOf(int64_t nowMillis) {
  // The computer's own calendar decides which year "this year" is; the ISO date starts with it.
  std::string today = locale::computerIsoDate(nowMillis);
  int year = 0;
  std::from_chars(today.data(), today.data() + 4, year);
  return year;
}

}  // namespace

void seedHolidays(Store& store, int64_t nowMillis) {
  const int firstYear = yearOf(nowMillis);
  std::vector<Write> writes;
  for (int year = firstYear; year < firstYear + kSeededYears; ++year) {
    std::string path = yearPath(year);
    Map stored = storedDates(store, path);
    Map merged = holidaysForYear(year);
    for (const auto& [date, name] : stored) merged.set(date, name);
    // Every stored date is in `merged`, so equal sizes mean nothing computed is missing.
    if (merged.size() != stored.size()) {
      writes.push_back(Write::set(std::move(path), Map{{"dates", Value(std::move(merged))}}));
    }
  }
  if (!writes.empty()) store.commit(writes);
}

}  // namespace quelvo::appointments
