/*
 * Keeps the practice's closed days in one document per year: national holidays by date under
 * "dates", days the practice added, and the national ones it opens anyway. Screen actions first
 * check their dates against the three years shown, then read the year's document, change a copy
 * and write it back whole. Mistakes in what was typed come back as a "messages" answer, while an
 * action that does not fit the stored day throws. Answers also count the appointments already
 * booked, so the screen can tell who is affected.
 */
#include "core/appointments/holiday_calendar.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <map>
#include <vector>

#include "core/appointments/records.h"
#include "core/appointments/schedule_exceptions.h"
#include "core/appointments/status.h"
#include "core/base/store_error.h"
#include "core/locale/practice_time.h"
#include "core/locale/typed_text.h"
#include "core/store/store_refs.h"

namespace quelvo::appointments {
namespace {

// Reads the first four characters without checking the length, so the text must already be known
// to be an ISO date; dateProblem tests that before calling it.
int yearOfDate(std::string_view isoDate) {
  int year = 0;
  std::from_chars(isoDate.data(), isoDate.data() + 4, year);
  return year;
}

int firstShownYear(int64_t nowMillis) { return yearOfDate(locale::todayInPractice(nowMillis)); }

// Answers a reference into `document`, or to a shared empty map when the field is missing or not a
// map, so `document` must outlive its use.
const Map& fieldMap(const Map& document, std::string_view field) {
  static const Map kEmpty;
  const Value* value = document.find(field);
  return value != nullptr && value->isMap() ? value->asMap() : kEmpty;
}

bool isOpen(const Map& document, std::string_view isoDate) {
  const Value* open = document.find(kOpenDates);
  if (open == nullptr || !open->isArray()) return false;
  const Array& dates = open->asArray();
  return std::any_of(dates.begin(), dates.end(), [&](const Value& date) {
    return date.isString() && date.asString() == isoDate;
  });
}

std::optional<std::string> textIn(const Map& dates, std::string_view isoDate) {
  const Value* name = dates.find(isoDate);
  if (name == nullptr || !name->isString()) return std::nullopt;
  return name->asString();
}

// A copy the caller may change, empty when the year has no document yet. Writers put the whole
// document back, so they must start from this copy to keep the fields they do not touch.
Map yearDocument(const Store& store, int year) {
  DocumentPtr document = store.get(holidayYearPath(year));
  return document != nullptr ? Map(*document) : Map();
}

// Appointments given on the date and not cancelled, of every professional.
int bookedOn(Store& store, std::string_view isoDate) {
  const QueryResult day =
      StoreRefs(store).collection(kAppointments).where("localDate", "==", Value(isoDate)).get();
  int booked = 0;
  for (const DocSnapshot& appointment : day.docs) {
    if (!isCancelled(storedText(*appointment.data, "status"))) ++booked;
  }
  return booked;
}

Value messages(std::string message) { return Map{{"messages", Array{Value(std::move(message))}}}; }

// The first thing wrong with a date the screen sends: blank, not a calendar date, or outside
// the three years shown.
std::optional<std::string> dateProblem(std::string_view isoDate, int64_t nowMillis) {
  if (isoDate.empty()) return "Falta la fecha";
  if (!locale::isIsoDate(isoDate)) return "La fecha no es válida";
  const int first = firstShownYear(nowMillis);
  const int year = yearOfDate(isoDate);
  // With 2025 as the current year in the practice, 2025 to 2027 pass and 2024 and 2028 are
  // refused.
  if (year < first || year > first + 2) {
    char text[64];
    std::snprintf(text, sizeof text, "La fecha tiene que ser de %04d, %04d o %04d", first,
                  first + 1, first + 2);
    return std::string(text);
  }
  return std::nullopt;
}

Value answer(Store& store, std::string_view isoDate) {
  return Map{{"date", Value(isoDate)}, {"booked", Value(bookedOn(store, isoDate))}};
}

// Commits the year's document and then answers with the day's booked count.
Value written(Store& store, std::string_view isoDate, Map document) {
  store.commit({Write::set(holidayYearPath(yearOfDate(isoDate)), std::move(document))});
  return answer(store, isoDate);
}

[[noreturn]] void refuse(const std::string& message) {
  throw StoreError("failed-precondition", message);
}

}  // namespace

std::string holidayYearPath(int year) {
  char digits[8];
  std::snprintf(digits, sizeof digits, "%04d", year);
  return documentPath(kHolidays, digits);
}

// An opened national date falls through to the added days, so a date present in both lists is
// still closed, under its added name.
std::optional<std::string> closedDayName(const Map& yearDocument, std::string_view isoDate) {
  if (auto national = textIn(fieldMap(yearDocument, "dates"), isoDate)) {
    if (!isOpen(yearDocument, isoDate)) return national;
  }
  return textIn(fieldMap(yearDocument, kAddedDays), isoDate);
}

Value listHolidayCalendar(Store& store, int64_t year, int64_t nowMillis) {
  const int first = firstShownYear(nowMillis);
  // A year outside the three shown falls back to the current one. The range is tested on the
  // 64-bit value, so the cast cannot cut it short.
  const int shown = year >= first && year <= first + 2 ? static_cast<int>(year) : first;
  const Map document = yearDocument(store, shown);
  struct Day {
    std::string date;
    std::string name;
    bool national;
  };
  std::vector<Day> days;
  for (const auto& [date, name] : fieldMap(document, "dates")) {
    if (name.isString()) days.push_back({date, name.asString(), true});
  }
  for (const auto& [date, name] : fieldMap(document, kAddedDays)) {
    if (name.isString()) days.push_back({date, name.asString(), false});
  }
  // National first on a date listed twice (stored before the national one existed).
  std::stable_sort(days.begin(), days.end(),
                   [](const Day& a, const Day& b) { return a.date < b.date; });
  Array listed;
  for (const Day& day : days) {
    // "open" can be true only for a national day; an added day is reopened by removing it. Each
    // listed day costs one query for its booked count.
    listed.push_back(Map{{"date", Value(day.date)},
                         {"name", Value(day.name)},
                         {"national", Value(day.national)},
                         {"open", Value(day.national && isOpen(document, day.date))},
                         {"booked", Value(bookedOn(store, day.date))}});
  }
  return Map{{"year", Value(shown)},
             {"years", Array{Value(first), Value(first + 1), Value(first + 2)}},
             {"days", Value(std::move(listed))}};
}

Value addClosedDay(Store& store, std::string_view isoDate, std::string_view toDate,
                   std::string_view name, int64_t nowMillis) {
  if (auto problem = dateProblem(isoDate, nowMillis)) return messages(*problem);
  // Without an end date the range is that single day, and the rest of the function treats both
  // cases alike.
  const std::string last = toDate.empty() ? std::string(isoDate) : std::string(toDate);
  if (!toDate.empty()) {
    if (auto problem = dateProblem(last, nowMillis)) return messages(*problem + " (hasta)");
    if (last < isoDate) return messages("La fecha «hasta» es anterior a la «desde»");
  }
  const std::string trimmed = locale::trimText(name);
  if (trimmed.empty()) return messages("Falta el nombre");
  // The limit counts bytes, not letters: in UTF-8 an accented letter takes two.
  if (trimmed.size() > kMaxDayNameBytes) return messages("El nombre es demasiado largo");

  // Each year's document once, with every day of the range it holds; days already listed keep
  // what they are.
  std::map<int, Map> documents;
  int added = 0;
  std::optional<std::string> firstListed;
  // ISO dates compare as text, so the loop runs through `last` and crosses years by itself:
  // 2025-12-30 to 2026-01-02 visits four days and fills two documents. dateProblem has bounded
  // both ends, which keeps the walk within three years.
  for (std::string date(isoDate); date <= last; date = locale::addDays(date, 1)) {
    const int year = yearOfDate(date);
    auto [at, fresh] = documents.try_emplace(year);
    // Read from the store only the first time a year comes up; reading it again would drop the
    // days this loop has already added to it.
    if (fresh) at->second = yearDocument(store, year);
    Map& document = at->second;
    std::optional<std::string> listed = textIn(fieldMap(document, "dates"), date);
    if (!listed) listed = textIn(fieldMap(document, kAddedDays), date);
    if (listed) {
      if (!firstListed) firstListed = *listed;
      continue;
    }
    // The map is copied, extended and put back, which also creates the field when the document had
    // none.
    Map days = fieldMap(document, kAddedDays);
    days.set(date, Value(trimmed));
    document.set(kAddedDays, Value(std::move(days)));
    ++added;
  }
  if (added == 0) {
    // The range holds at least one day and none was added, so a listed name was found and
    // `firstListed` is set.
    if (last == isoDate) return messages("Ese día ya está en la lista: " + *firstListed);
    return messages("Esos días ya están en la lista");
  }
  // All the years go in one commit, so a range across New Year is not stored by halves. A year
  // whose days were all listed already is written back as it was read.
  std::vector<Write> writes;
  writes.reserve(documents.size());
  for (auto& [year, document] : documents) {
    writes.push_back(Write::set(holidayYearPath(year), std::move(document)));
  }
  store.commit(writes);

  // Counts the whole range, including days that were already listed and so were not added now.
  int booked = 0;
  for (std::string date(isoDate); date <= last; date = locale::addDays(date, 1)) {
    booked += bookedOn(store, date);
  }
  // The interval ends at the midnight after `last`, so the last day counts in full: for 2025-05-02
  // alone it runs from that midnight to the one of 2025-05-03.
  const Array appointments = touchedAppointments(
      StoreRefs(store), "",
      {{locale::practiceMidnight(isoDate), locale::practiceMidnight(locale::addDays(last, 1))}});
  return Map{{"date", Value(isoDate)},
             {"booked", Value(booked)},
             {"to", Value(last)},
             {"appointments", appointments}};
}

Value removeClosedDay(Store& store, std::string_view isoDate, int64_t nowMillis) {
  if (auto problem = dateProblem(isoDate, nowMillis)) return messages(*problem);
  Map document = yearDocument(store, yearOfDate(isoDate));
  Map added = fieldMap(document, kAddedDays);
  // Only added days can be erased; a national holiday is refused here and is opened with
  // setHolidayOpen instead. The refusal throws, so nothing is written.
  if (!added.erase(isoDate)) refuse("Ese día no es uno agregado por el consultorio.");
  document.set(kAddedDays, Value(std::move(added)));
  return written(store, isoDate, std::move(document));
}

Value setHolidayOpen(Store& store, std::string_view isoDate, bool open, int64_t nowMillis) {
  if (auto problem = dateProblem(isoDate, nowMillis)) return messages(*problem);
  Map document = yearDocument(store, yearOfDate(isoDate));
  if (!textIn(fieldMap(document, "dates"), isoDate)) refuse("Ese día no es un feriado nacional.");
  // Already as asked: nothing is written, but the answer has the same shape as after a change.
  if (isOpen(document, isoDate) == open) return answer(store, isoDate);
  Array dates;
  // Rebuilds the list without the date and then appends it once when opening, so the date never
  // ends up listed twice. Closing ["2025-05-01", "2025-07-09"] on 2025-05-01 leaves
  // ["2025-07-09"].
  if (const Value* stored = document.find(kOpenDates); stored != nullptr && stored->isArray()) {
    for (const Value& date : stored->asArray()) {
      if (!(date.isString() && date.asString() == isoDate)) dates.push_back(date);
    }
  }
  if (open) dates.push_back(Value(isoDate));
  document.set(kOpenDates, Value(std::move(dates)));
  return written(store, isoDate, std::move(document));
}

}  // namespace quelvo::appointments
