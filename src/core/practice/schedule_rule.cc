/*
 * Judges one schedule rule, reading its fields through small helpers that turn a missing or
 * wrongly typed value into an empty result. validateScheduleRule gathers messages rather than
 * stopping at the first, except when the start or end cannot be read. weekdayName and lastDayOf
 * are shared with the overlap search, so both read the day and the last date alike.
 */
#include "core/practice/schedule_rule.h"

#include <array>
#include <cmath>

#include "core/locale/practice_time.h"
#include "core/store/json.h"

namespace quelvo::practice {
namespace {

constexpr std::array<std::string_view, 7> kWeekdayNames = {
    "Domingo", "Lunes", "Martes", "Miércoles", "Jueves", "Viernes", "Sábado"};

// The messages below spell these limits out as text, so a change here needs the same change there.
constexpr int kSlotMinShortest = 5;
constexpr int kSlotMinLongest = 120;
constexpr int kMaxOverbooksMost = 20;
constexpr int kMinuteStep = 5;

const Value* field(const Map& rule, std::string_view name) { return rule.find(name); }

std::optional<double> numberIn(const Map& rule, std::string_view name) {
  const Value* value = field(rule, name);
  if (value == nullptr || !value->isNumber()) return std::nullopt;
  return value->asNumber();
}

std::string textIn(const Map& rule, std::string_view name) {
  const Value* value = field(rule, name);
  return value != nullptr && value->isString() ? value->asString() : std::string();
}

// Infinity equals its own floor, so the finite test is what excludes it.
bool isWhole(double number) { return std::isfinite(number) && std::floor(number) == number; }

bool isMultipleOf(double number, int step) {
  return isWhole(number) && std::fmod(number, step) == 0;
}

// "Lunes", or "día 7" (the number as the page wrote it) for a weekday out of range.
std::string dayLabel(const Value* weekday) {
  if (std::optional<std::string_view> name = weekdayName(weekday)) return std::string(*name);
  return "día " + (weekday != nullptr && weekday->isNumber() ? encodeValue(*weekday) : "?");
}

// Minutes of the day of a "HH:mm" (or "24:00") text; nothing for anything else.
std::optional<int> minutesOf(const Value* time) {
  if (time == nullptr || !time->isString()) return std::nullopt;
  return locale::clockMinutes(time->asString());
}

// Four digits, a hyphen, two digits, a hyphen, two digits; whether the day exists is not asked.
bool hasDateForm(const Value* date) {
  if (date == nullptr || !date->isString()) return false;
  const std::string& text = date->asString();
  if (text.size() != 10) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    const bool hyphen = i == 4 || i == 7;
    if (hyphen ? text[i] != '-' : (text[i] < '0' || text[i] > '9')) return false;
  }
  return true;
}

// A `validTo` that is absent or empty means the rule has no end.
bool hasLastDay(const Map& rule) {
  const Value* validTo = field(rule, "validTo");
  // A `validTo` that is not a text counts as present, so the check of its form reports it instead
  // of taking the rule as endless.
  return validTo != nullptr && !(validTo->isString() && validTo->asString().empty());
}

}  // namespace

std::optional<std::string_view> weekdayName(const Value* weekday) {
  if (weekday == nullptr || !weekday->isNumber()) return std::nullopt;
  const double number = weekday->asNumber();
  // Tested before the cast, so the index is within 0 to 6; NaN and fractions stop at isWhole.
  if (!isWhole(number) || number < 0 || number > 6) return std::nullopt;
  return kWeekdayNames[static_cast<size_t>(number)];
}

std::vector<std::string> validateScheduleRule(const Map& rule) {
  std::vector<std::string> messages;
  const Value* weekday = field(rule, "weekday");
  const std::string day = dayLabel(weekday);
  if (!weekdayName(weekday)) messages.push_back("Día inválido");

  const std::optional<int> start = minutesOf(field(rule, "start"));
  const std::optional<int> end = minutesOf(field(rule, "end"));
  if (!start || !end) {
    messages.push_back(day + ": horario con formato inválido");
    // The checks that follow read both times, so they cannot run without them.
    return messages;
  }
  // 09:03 is minute 543, which leaves 3 when divided by 5, and is reported.
  if (*start % kMinuteStep != 0 || *end % kMinuteStep != 0) {
    messages.push_back(day + ": los horarios deben ser múltiplos de 5 minutos");
  }
  // A rule cannot cross midnight: 22:00–02:00 compares 1320 with 120 and is reported. One that
  // lasts until midnight ends at 24:00, minute 1440.
  if (*end <= *start) {
    messages.push_back(day + " " + textIn(rule, "start") + "–" + textIn(rule, "end") +
                       ": el fin debe ser posterior al inicio");
  }

  const std::optional<double> slotMin = numberIn(rule, "slotMin");
  // NaN passes both range comparisons, and it is isMultipleOf that refuses it.
  if (!slotMin || *slotMin < kSlotMinShortest || *slotMin > kSlotMinLongest ||
      !isMultipleOf(*slotMin, kMinuteStep)) {
    messages.push_back(day + ": la duración del turno debe ser de 5 a 120 minutos, múltiplo de 5");
  }
  // A count of appointments: whole numbers only.
  const std::optional<double> maxOverbooks = numberIn(rule, "maxOverbooks");
  if (!maxOverbooks || !isWhole(*maxOverbooks) || *maxOverbooks < 0 ||
      *maxOverbooks > kMaxOverbooksMost) {
    messages.push_back(day + ": sobreturnos entre 0 y 20");
  }

  const Value* validFrom = field(rule, "validFrom");
  if (!hasDateForm(validFrom)) messages.push_back(day + ": fecha \"desde\" inválida");
  if (hasLastDay(rule)) {
    const Value* validTo = field(rule, "validTo");
    // Dates in this form sort as text in calendar order. Equal dates pass, so a rule may last a
    // single day. When `validFrom` is not a text, only the form of `validTo` is judged.
    if (!hasDateForm(validTo) || (validFrom != nullptr && validFrom->isString() &&
                                  validTo->asString() < validFrom->asString())) {
      messages.push_back(day + ": la fecha \"hasta\" debe ser posterior a \"desde\"");
    }
  }
  return messages;
}

std::string lastDayOf(const Map& rule) {
  if (!hasLastDay(rule)) return "9999-12-31";
  return textIn(rule, "validTo");
}

}  // namespace quelvo::practice
