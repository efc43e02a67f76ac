#include "core/appointments/holiday_seed.h"

#include <charconv>
#include <string>
#include <vector>

#include "core/appointments/holiday_calendar.h"
#include "core/appointments/holidays.h"
#include "core/appointments/records.h"
#include "core/locale/practice_time.h"

namespace quelvo::appointments {
namespace {

Map storedDocument(const Store& store, const std::string& path) {
  DocumentPtr document = store.get(path);
  return document != nullptr ? Map(*document) : Map();
}

Map datesOf(const Map& document) {
  const Value* dates = document.find("dates");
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
    std::string path = holidayYearPath(year);
    Map document = storedDocument(store, path);
    const Map stored = datesOf(document);
    Map merged = holidaysForYear(year);
    for (const auto& [date, name] : stored) merged.set(date, name);
    // Every stored date is in `merged`, so equal sizes mean nothing computed is missing. The
    // practice's own days and worked holidays sit beside `dates` and are written back as read.
    if (merged.size() != stored.size()) {
      document.set("dates", Value(std::move(merged)));
      writes.push_back(Write::set(std::move(path), std::move(document)));
    }
  }
  if (!writes.empty()) store.commit(writes);
}

}  // namespace quelvo::appointments
