// Holidays: the national holidays of Argentina on which no appointment is given. A year's
// holidays are the nine fixed dates, Carnaval (Monday and Tuesday 48 and 47 days before Easter
// Sunday), Viernes Santo and the four holidays the law moves to a Monday, with an explicit
// per-year table laid over them for decreed or extra holidays. The calendar is stored as a map of
// ISO date to name, one document per year; reading and writing those documents is done elsewhere,
// this is the pure computation. Thread-safe: pure functions.
#ifndef QUELVO_CORE_APPOINTMENTS_HOLIDAYS_H_
#define QUELVO_CORE_APPOINTMENTS_HOLIDAYS_H_

#include <optional>
#include <string>
#include <string_view>

#include "core/store/value.h"

namespace quelvo::appointments {

// Easter Sunday of the year in the Gregorian calendar, as an ISO date ("2026-04-05").
std::string easterSunday(int year);

// The year's holidays: ISO date -> name (text Values), in the order they were assigned. When two
// holidays fall on one date the later assignment names it (in 2083 Viernes Santo replaces
// Malvinas on 04-02), so the map has sixteen entries unless dates coincide.
Map holidaysForYear(int year);

// The name stored for the ISO date in a year's `dates` map; std::nullopt when the date is not
// there or its value is not a text.
std::optional<std::string> holidayNameIn(const Map& dates, std::string_view isoDate);

}  // namespace quelvo::appointments

#endif  // QUELVO_CORE_APPOINTMENTS_HOLIDAYS_H_
