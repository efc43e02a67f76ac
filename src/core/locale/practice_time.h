// Practice time: calendar dates and clock times in the practice's zone,
// "America/Argentina/Buenos_Aires", whatever zone the computer is set to. The appointment book
// only ever talks in that zone; the computer's own zone matters only when reading a start time
// written without an offset (parseIsoStart) and for the computer's own date (computerIsoDate).
//
// Dates are ISO calendar dates "yyyy-MM-dd" and clock times "HH:mm"; both compare correctly as
// text. Instants are milliseconds since 1970-01-01T00:00:00Z.
//
// Functions that take an ISO date require a real one (see isIsoDate) and throw
// std::invalid_argument("La fecha no es válida.") otherwise: a caller checks outside input with
// isIsoDate first and refuses it with its own message. Thread-safe: no function keeps mutable
// state.
#ifndef QUELVO_CORE_LOCALE_PRACTICE_TIME_H_
#define QUELVO_CORE_LOCALE_PRACTICE_TIME_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quelvo::locale {

inline constexpr std::string_view kPracticeZone = "America/Argentina/Buenos_Aires";

// --- Instants seen in the practice zone ---

// The practice-zone ISO date of an instant.
std::string isoDateOf(int64_t millis);
// Today's ISO date in the practice zone, given "now".
inline std::string todayInPractice(int64_t nowMillis) { return isoDateOf(nowMillis); }
// The instant's "HH:mm" in the practice zone.
std::string clockText(int64_t millis);
// The instant's hour * 60 + minute in the practice zone (0 to 1439).
int minuteOfDay(int64_t millis);
// "2026-03-02T09:00:00-03:00": the practice-zone wall time to the second (fractions dropped)
// followed by the zone's offset at that instant.
std::string isoWithOffset(int64_t millis);
// The practice zone's offset from UTC at the instant, in minutes (-180 for Buenos Aires today).
int practiceOffsetMinutes(int64_t millis);

// --- Clock texts ---

// "HH:mm" to minutes of the day: hours 00 to 23 and minutes 00 to 59, exactly two digits each,
// or "24:00" for the end of the day (1440). Any other text gives std::nullopt.
std::optional<int> clockMinutes(std::string_view hhmm);
// Minutes (0 or more) to "HH:mm", two digits each: 540 is "09:00", 1440 is "24:00".
std::string minutesClock(int minutes);

// --- ISO dates ---

// True for "yyyy-MM-dd" (four, two and two digits) naming a day that exists ("2026-02-29" does
// not).
bool isIsoDate(std::string_view text);
// 0 for Sunday through 6 for Saturday.
int weekdayOf(std::string_view isoDate);
// The ISO date `days` calendar days later (earlier when negative).
std::string addDays(std::string_view isoDate, int days);

// --- Practice wall time to instants ---

// The instant at which the date begins in the practice zone.
int64_t practiceMidnight(std::string_view isoDate);
// The instant of the date's wall time `minutes` after midnight in the practice zone; 1440 is
// the next day's midnight. A wall time that the zone skips or repeats is read with the offset in
// force before the change.
int64_t practiceInstant(std::string_view isoDate, int minutes);
// The same practice-zone wall time `days` calendar days later (earlier when negative).
int64_t plusPracticeDays(int64_t millis, int days);

// --- Outside input and the computer's zone ---

// Reads an ISO 8601 date-time "yyyy-MM-ddTHH:mm[:ss[.fraction]][offset]", offset being "Z" or
// "+HH:mm"/"-HH:mm". With an offset the instant is exact; without one the wall time is read in
// the computer's zone (skipped or repeated wall times with the offset in force before the
// change). Fractions finer than a millisecond are dropped. Anything else, including a date
// without a time, gives std::nullopt.
std::optional<int64_t> parseIsoStart(std::string_view text);
// The ISO date of an instant in the computer's zone.
std::string computerIsoDate(int64_t millis);

}  // namespace quelvo::locale

#endif  // QUELVO_CORE_LOCALE_PRACTICE_TIME_H_
