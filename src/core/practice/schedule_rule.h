// Schedule rule checks: the messages that keep one rule of a professional's weekly working hours
// usable by availability and booking. A rule is the map the editor sends and the store keeps
// (weekday, start, end, slotMin, maxOverbooks, room, validFrom, validTo); any field may be
// missing or of another kind, and then earns its message rather than an error. The messages are
// short phrases without a period, shown together in the editor. Pure functions; thread-safe.
#ifndef QUELVO_CORE_PRACTICE_SCHEDULE_RULE_H_
#define QUELVO_CORE_PRACTICE_SCHEDULE_RULE_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/store/value.h"

namespace quelvo::practice {

// "Domingo" … "Sábado" for 0 … 6; nothing for any other value (also 1.5, or a value that is not
// a number).
std::optional<std::string_view> weekdayName(const Value* weekday);

// The rule's messages, in this order: the weekday; the time format (which ends the checks of a
// rule whose start or end is not "HH:mm" or "24:00"); multiples of 5 minutes; the end after the
// start; the slot length; the overbooks; the first date; the last date. Each names the day
// ("Lunes: …"), or "día N" for a weekday out of range.
std::vector<std::string> validateScheduleRule(const Map& rule);

// The date a rule stops applying, as text that compares with ISO dates: its `validTo`, or
// "9999-12-31" when it has none (absent or empty).
std::string lastDayOf(const Map& rule);

}  // namespace quelvo::practice

#endif  // QUELVO_CORE_PRACTICE_SCHEDULE_RULE_H_
