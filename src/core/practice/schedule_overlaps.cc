/*
 * Compares the rules of a schedule two by two and describes each clash in a message. spanOf first
 * reduces every rule to the day, hours and dates that overlap needs, so times are parsed once per
 * rule and not once per pair.
 */
#include "core/practice/schedule_overlaps.h"

#include <optional>
#include <string_view>

#include "core/locale/practice_time.h"
#include "core/practice/schedule_rule.h"

namespace quelvo::practice {
namespace {

// What an overlap test needs of one rule.
struct Span {
  // Views a name from weekdayName's constant table, so it does not depend on the rule. The hours
  // are kept both as text, for the message, and as minutes, for the comparison.
  std::string_view day;
  std::string start;
  std::string end;
  int startMinute = 0;
  int endMinute = 0;
  std::string firstDay;
  std::string lastDay;
};

std::optional<Span> spanOf(const Value& element) {
  if (!element.isMap()) return std::nullopt;
  const Map& rule = element.asMap();
  std::optional<std::string_view> day = weekdayName(rule.find("weekday"));
  const Value* start = rule.find("start");
  const Value* end = rule.find("end");
  const Value* validFrom = rule.find("validFrom");
  if (!day || start == nullptr || !start->isString() || end == nullptr || !end->isString() ||
      validFrom == nullptr || !validFrom->isString()) {
    return std::nullopt;
  }
  std::optional<int> startMinute = locale::clockMinutes(start->asString());
  std::optional<int> endMinute = locale::clockMinutes(end->asString());
  if (!startMinute || !endMinute) return std::nullopt;
  return Span{*day,       start->asString(),     end->asString(), *startMinute,
              *endMinute, validFrom->asString(), lastDayOf(rule)};
}

bool overlap(const Span& a, const Span& b) {
  // 09:00–13:00 and 12:00–14:00 clash, as 540 < 840 and 720 < 780; with 13:00–14:00 the second
  // test is 780 < 780 and fails. Dates use `<=` because the last day still belongs to the rule.
  return a.day == b.day && a.startMinute < b.endMinute && b.startMinute < a.endMinute &&
         a.firstDay <= b.lastDay && b.firstDay <= a.lastDay;
}

}  // namespace

std::vector<std::string> findScheduleOverlaps(const Array& rules) {
  std::vector<std::optional<Span>> spans;
  spans.reserve(rules.size());
  for (const Value& rule : rules) spans.push_back(spanOf(rule));

  std::vector<std::string> messages;
  for (size_t i = 0; i < spans.size(); ++i) {
    if (!spans[i]) continue;
    // Starting after `i` reports a pair once and never compares a rule with itself.
    for (size_t j = i + 1; j < spans.size(); ++j) {
      if (!spans[j] || !overlap(*spans[i], *spans[j])) continue;
      const Span& a = *spans[i];
      const Span& b = *spans[j];
      messages.push_back(std::string(a.day) + ": " + a.start + "–" + a.end + " se superpone con " +
                         b.start + "–" + b.end);
    }
  }
  return messages;
}

}  // namespace quelvo::practice
