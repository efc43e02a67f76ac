#include "core/locale/practice_time.h"

#include <unicode/basictz.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cassert>
#include <chrono>
#include <cstdio>
#include <memory>
#include <stdexcept>

namespace quelvo::locale {
namespace {

constexpr int64_t kMillisPerMinute = 60'000;
constexpr int64_t kMillisPerDay = 86'400'000;

// Division rounding toward negative infinity, so instants before 1970 land on the right day.
int64_t floorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

int64_t floorMod(int64_t a, int64_t b) { return a - floorDiv(a, b) * b; }

std::unique_ptr<icu::TimeZone> zoneNamed(std::string_view id) {
  std::unique_ptr<icu::TimeZone> zone(
      icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(id)));
  // ICU answers an unknown id with "Etc/Unknown" (UTC); without tzdata for the practice zone
  // every date of the book would be wrong, so that is a broken installation.
  assert(*zone != icu::TimeZone::getUnknown());
  return zone;
}

// ICU time zones are safe to share for const use; this one is built once.
const icu::TimeZone& practiceZone() {
  static const std::unique_ptr<icu::TimeZone> zone = zoneNamed(kPracticeZone);
  return *zone;
}

// The zone's offset from UTC at a UTC instant, in milliseconds.
int64_t offsetAtUtc(const icu::TimeZone& zone, int64_t utcMillis) {
  UErrorCode status = U_ZERO_ERROR;
  int32_t raw = 0;
  int32_t dst = 0;
  zone.getOffset(static_cast<UDate>(utcMillis), false, raw, dst, status);
  return U_SUCCESS(status) ? int64_t{raw} + dst : 0;
}

// The UTC instant of a wall time ("local millis": the wall time's date and time counted as if
// it were UTC). Wall times skipped or repeated by a change of offset take the offset in force
// before the change, as JavaScript's Date does.
int64_t wallToUtc(const icu::TimeZone& zone, int64_t wallMillis) {
  UErrorCode status = U_ZERO_ERROR;
  int32_t raw = 0;
  int32_t dst = 0;
  if (const auto* basic = dynamic_cast<const icu::BasicTimeZone*>(&zone)) {
    basic->getOffsetFromLocal(static_cast<UDate>(wallMillis), UCAL_TZ_LOCAL_FORMER,
                              UCAL_TZ_LOCAL_FORMER, raw, dst, status);
  } else {
    zone.getOffset(static_cast<UDate>(wallMillis), true, raw, dst, status);
  }
  if (U_FAILURE(status)) return wallMillis;
  return wallMillis - (int64_t{raw} + dst);
}

// A wall time split into its calendar date and the milliseconds since that date's midnight.
struct WallTime {
  std::chrono::year_month_day date{};
  int64_t millisOfDay = 0;
};

WallTime wallTimeOf(const icu::TimeZone& zone, int64_t utcMillis) {
  const int64_t wall = utcMillis + offsetAtUtc(zone, utcMillis);
  const int64_t days = floorDiv(wall, kMillisPerDay);
  return {std::chrono::year_month_day{std::chrono::sys_days{std::chrono::days{days}}},
          floorMod(wall, kMillisPerDay)};
}

int64_t daysSinceEpoch(const std::chrono::year_month_day& date) {
  return std::chrono::sys_days{date}.time_since_epoch().count();
}

std::string formatDate(const std::chrono::year_month_day& date) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
  return text;
}

std::string twoDigits(int64_t n) {
  char text[24];
  std::snprintf(text, sizeof text, "%02lld", static_cast<long long>(n));
  return text;
}

// Reads exactly text.size() decimal digits; nullopt when any is not a digit.
std::optional<int> digits(std::string_view text) {
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

std::optional<std::chrono::year_month_day> parseDate(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  const auto year = digits(text.substr(0, 4));
  const auto month = digits(text.substr(5, 2));
  const auto day = digits(text.substr(8, 2));
  if (!year || !month || !day) return std::nullopt;
  const std::chrono::year_month_day date{std::chrono::year{*year},
                                         std::chrono::month{static_cast<unsigned>(*month)},
                                         std::chrono::day{static_cast<unsigned>(*day)}};
  if (!date.ok()) return std::nullopt;
  return date;
}

std::chrono::year_month_day requireDate(std::string_view isoDate) {
  const auto date = parseDate(isoDate);
  if (!date) throw std::invalid_argument("La fecha no es válida.");
  return *date;
}

// "+HH:mm" / "-HH:mm" / "Z" at the end of a date-time; the offset in minutes.
std::optional<int> parseOffset(std::string_view text) {
  if (text == "Z" || text == "z") return 0;
  if (text.size() != 6 || (text[0] != '+' && text[0] != '-') || text[3] != ':') {
    return std::nullopt;
  }
  const auto hours = digits(text.substr(1, 2));
  const auto minutes = digits(text.substr(4, 2));
  if (!hours || !minutes || *hours > 23 || *minutes > 59) return std::nullopt;
  const int total = *hours * 60 + *minutes;
  return text[0] == '-' ? -total : total;
}

// The computer's zone as it is now, read afresh each time so a change of the computer's
// setting while the program runs is followed.
std::unique_ptr<icu::TimeZone> computerZone() {
  return std::unique_ptr<icu::TimeZone>(icu::TimeZone::detectHostTimeZone());
}

}  // namespace

std::string isoDateOf(int64_t millis) {
  return formatDate(wallTimeOf(practiceZone(), millis).date);
}

std::string clockText(int64_t millis) { return minutesClock(minuteOfDay(millis)); }

int minuteOfDay(int64_t millis) {
  return static_cast<int>(wallTimeOf(practiceZone(), millis).millisOfDay / kMillisPerMinute);
}

int practiceOffsetMinutes(int64_t millis) {
  return static_cast<int>(offsetAtUtc(practiceZone(), millis) / kMillisPerMinute);
}

std::string isoWithOffset(int64_t millis) {
  const WallTime wall = wallTimeOf(practiceZone(), millis);
  const int64_t seconds = wall.millisOfDay / 1000;
  const int offset = practiceOffsetMinutes(millis);
  const int absOffset = offset < 0 ? -offset : offset;
  return formatDate(wall.date) + "T" + twoDigits(seconds / 3600) + ":" +
         twoDigits(seconds / 60 % 60) + ":" + twoDigits(seconds % 60) + (offset < 0 ? "-" : "+") +
         twoDigits(absOffset / 60) + ":" + twoDigits(absOffset % 60);
}

std::optional<int> clockMinutes(std::string_view hhmm) {
  if (hhmm.size() != 5 || hhmm[2] != ':') return std::nullopt;
  const auto hours = digits(hhmm.substr(0, 2));
  const auto minutes = digits(hhmm.substr(3, 2));
  if (!hours || !minutes || *minutes > 59) return std::nullopt;
  if (*hours > 24 || (*hours == 24 && *minutes != 0)) return std::nullopt;
  return *hours * 60 + *minutes;
}

std::string minutesClock(int minutes) {
  assert(minutes >= 0);
  return twoDigits(minutes / 60) + ":" + twoDigits(minutes % 60);
}

bool isIsoDate(std::string_view text) { return parseDate(text).has_value(); }

int weekdayOf(std::string_view isoDate) {
  return static_cast<int>(
      std::chrono::weekday{std::chrono::sys_days{requireDate(isoDate)}}.c_encoding());
}

std::string addDays(std::string_view isoDate, int days) {
  return formatDate(std::chrono::year_month_day{std::chrono::sys_days{requireDate(isoDate)} +
                                                std::chrono::days{days}});
}

int64_t practiceMidnight(std::string_view isoDate) { return practiceInstant(isoDate, 0); }

int64_t practiceInstant(std::string_view isoDate, int minutes) {
  const int64_t wall =
      daysSinceEpoch(requireDate(isoDate)) * kMillisPerDay + int64_t{minutes} * kMillisPerMinute;
  return wallToUtc(practiceZone(), wall);
}

int64_t plusPracticeDays(int64_t millis, int days) {
  const WallTime wall = wallTimeOf(practiceZone(), millis);
  const int64_t shifted = (daysSinceEpoch(wall.date) + days) * kMillisPerDay + wall.millisOfDay;
  return wallToUtc(practiceZone(), shifted);
}

std::optional<int64_t> parseIsoStart(std::string_view text) {
  // yyyy-MM-ddTHH:mm is the shortest accepted form.
  if (text.size() < 16 || (text[10] != 'T' && text[10] != 't') || text[13] != ':') {
    return std::nullopt;
  }
  const auto date = parseDate(text.substr(0, 10));
  const auto hours = digits(text.substr(11, 2));
  const auto minutes = digits(text.substr(14, 2));
  if (!date || !hours || !minutes || *hours > 23 || *minutes > 59) return std::nullopt;
  std::string_view rest = text.substr(16);

  int64_t millisOfDay = (int64_t{*hours} * 60 + *minutes) * kMillisPerMinute;
  if (!rest.empty() && rest[0] == ':') {
    const auto seconds = rest.size() >= 3 ? digits(rest.substr(1, 2)) : std::nullopt;
    if (!seconds || *seconds > 59) return std::nullopt;
    millisOfDay += int64_t{*seconds} * 1000;
    rest.remove_prefix(3);
    if (!rest.empty() && rest[0] == '.') {
      size_t n = 1;
      while (n < rest.size() && rest[n] >= '0' && rest[n] <= '9') ++n;
      if (n == 1) return std::nullopt;
      // Only the first three digits count: milliseconds, truncated.
      std::string fraction(rest.substr(1, std::min<size_t>(n - 1, 3)));
      fraction.resize(3, '0');
      millisOfDay += *digits(fraction);
      rest.remove_prefix(n);
    }
  }

  const int64_t wall = daysSinceEpoch(*date) * kMillisPerDay + millisOfDay;
  if (rest.empty()) return wallToUtc(*computerZone(), wall);
  const auto offset = parseOffset(rest);
  if (!offset) return std::nullopt;
  return wall - int64_t{*offset} * kMillisPerMinute;
}

std::string computerIsoDate(int64_t millis) {
  return formatDate(wallTimeOf(*computerZone(), millis).date);
}

}  // namespace quelvo::locale
