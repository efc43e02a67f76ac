/*
 * Turns a stored schedule into typed rules and picks those that fit a date or an appointment.
 * readSchedule leaves a field empty when it is missing or of another kind, and the later steps
 * decide what that means. ruleCovering derives the local date and clock texts from the instants,
 * narrows the rules with rulesForDay and then compares hours. Dates and hours are compared as
 * text, which follows time order only for zero-padded, fixed-width values.
 */
#include "core/appointments/schedule.h"

#include "core/locale/practice_time.h"

namespace quelvo::appointments {
namespace {

constexpr int64_t kMinuteMillis = 60'000;

std::optional<std::string> textOf(const Map& rule, std::string_view key) {
  const Value* value = rule.find(key);
  if (value == nullptr || !value->isString()) return std::nullopt;
  return value->asString();
}

std::optional<double> numberOf(const Map& rule, std::string_view key) {
  const Value* value = rule.find(key);
  if (value == nullptr || !value->isNumber()) return std::nullopt;
  return value->asNumber();
}

// Both date bounds are inclusive. The stored weekday is a double, so a value such as 1.5 equals no
// day.
bool appliesOn(const ScheduleRule& rule, int weekday, std::string_view isoDate) {
  if (!rule.weekday || *rule.weekday != weekday) return false;
  if (!rule.validFrom || *rule.validFrom > isoDate) return false;
  return !rule.validTo || rule.validTo->empty() || *rule.validTo >= isoDate;
}

}  // namespace

std::vector<ScheduleRule> readSchedule(const Value* schedule) {
  std::vector<ScheduleRule> rules;
  if (schedule == nullptr || !schedule->isArray()) return rules;
  for (const Value& entry : schedule->asArray()) {
    if (!entry.isMap()) continue;
    const Map& map = entry.asMap();
    ScheduleRule rule;
    rule.weekday = numberOf(map, "weekday");
    rule.start = textOf(map, "start");
    rule.end = textOf(map, "end");
    rule.slotMin = numberOf(map, "slotMin");
    rule.maxOverbooks = numberOf(map, "maxOverbooks");
    rule.room = textOf(map, "room");
    if (rule.room && rule.room->empty()) rule.room.reset();
    rule.validFrom = textOf(map, "validFrom");
    rule.validTo = textOf(map, "validTo");
    rules.push_back(std::move(rule));
  }
  return rules;
}

std::vector<ScheduleRule> rulesForDay(const std::vector<ScheduleRule>& schedule,
                                      std::string_view isoDate) {
  std::vector<ScheduleRule> rules;
  // Leaves before weekdayOf, so a text that isIsoDate rejects selects no rules.
  if (!locale::isIsoDate(isoDate)) return rules;
  const int weekday = locale::weekdayOf(isoDate);
  for (const ScheduleRule& rule : schedule) {
    if (appliesOn(rule, weekday, isoDate)) rules.push_back(rule);
  }
  return rules;
}

std::optional<ScheduleRule> ruleCovering(const std::vector<ScheduleRule>& schedule,
                                         int64_t startMillis, int64_t endMillis) {
  const std::string day = locale::isoDateOf(startMillis);
  // The end is exclusive, so the day is tested one minute earlier: 23:30 to 00:00 has its last
  // minute at 23:59 and still belongs to the starting day.
  if (locale::isoDateOf(endMillis - kMinuteMillis) != day) return std::nullopt;
  const std::string startText = locale::clockText(startMillis);
  std::string endText = locale::clockText(endMillis);
  // As text "00:00" sorts before every other hour and any rule's end would seem late enough;
  // "24:00" sorts after "23:59".
  if (endText == "00:00") endText = "24:00";
  for (const ScheduleRule& rule : rulesForDay(schedule, day)) {
    // Rules lacking a start or an end can come back from rulesForDay, but they hold no
    // appointment.
    if (rule.start && rule.end && *rule.start <= startText && *rule.end >= endText) return rule;
  }
  return std::nullopt;
}

}  // namespace quelvo::appointments
