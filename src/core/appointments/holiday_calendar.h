// Holiday calendar: the practice's own view of "holidays/{year}". Beside the national holidays
// in `dates` (seeded, see holiday_seed.h) a year's document keeps `added`, the days the practice
// closes besides (ISO date -> name: a bridge day, a local holiday, its own closing), and
// `openDates`, the national holidays on which the practice chooses to work. Seeding only fills
// `dates`, so a worked holiday is never closed again by a later start. Administration edits the
// calendar of this year and the next two; appointments already given on a day that closes are
// left alone and only counted, so the front desk can call the patients.
// Single-threaded, like the Store.
#ifndef QUELVO_CORE_APPOINTMENTS_HOLIDAY_CALENDAR_H_
#define QUELVO_CORE_APPOINTMENTS_HOLIDAY_CALENDAR_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/store/store.h"
#include "core/store/value.h"

namespace quelvo::appointments {

inline constexpr char kAddedDays[] = "added";
inline constexpr char kOpenDates[] = "openDates";
// The longest name an added day may have, in bytes.
inline constexpr size_t kMaxDayNameBytes = 80;

// "holidays/{year}", the year written as four digits.
std::string holidayYearPath(int year);

// The name under which a year's document closes the ISO date: a national holiday not worked,
// or an added day. std::nullopt on a working day.
std::optional<std::string> closedDayName(const Map& yearDocument, std::string_view isoDate);

// {year, years: [this year, the next two], days: [{date, name, national, open, booked}]}, the
// days in date order; `booked` counts the appointments given that day and not cancelled. A
// `year` outside the three is read as this year.
Value listHolidayCalendar(Store& store, int64_t year, int64_t nowMillis);

// Each answers {"messages": [...]} (what to fix; nothing written) or {date, booked}, after one
// commit of the year's document.
// Closes the days from `isoDate` to `toDate` (both included; only `isoDate` when `toDate` is
// empty) under one name, in one commit; days already listed keep what they are. Answers also
// `to` (the last day) and `appointments`: the appointments not cancelled on those days, as
// touchedAppointments (schedule_exceptions.h) lists them.
Value addClosedDay(Store& store, std::string_view isoDate, std::string_view toDate,
                   std::string_view name, int64_t nowMillis);
inline Value addClosedDay(Store& store, std::string_view isoDate, std::string_view name,
                          int64_t nowMillis) {
  return addClosedDay(store, isoDate, {}, name, nowMillis);
}
Value removeClosedDay(Store& store, std::string_view isoDate, int64_t nowMillis);
// `open` true: the practice works on the national holiday; false: it closes again.
Value setHolidayOpen(Store& store, std::string_view isoDate, bool open, int64_t nowMillis);

}  // namespace quelvo::appointments

#endif  // QUELVO_CORE_APPOINTMENTS_HOLIDAY_CALENDAR_H_
