// Schedule rules: a professional's weekly working hours as stored in its `schedule` array, which
// rules apply on a date, which rule holds a whole appointment, and the half-open overlap test.
// Stored rules are read defensively: a field of the wrong kind makes the rule apply nowhere
// rather than fail the request. Pure functions; thread-safe.
#ifndef QUELVO_CORE_APPOINTMENTS_SCHEDULE_H_
#define QUELVO_CORE_APPOINTMENTS_SCHEDULE_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/store/value.h"

namespace quelvo::appointments {

struct ScheduleRule {
  std::optional<double> weekday;         // 0 Sunday … 6 Saturday
  std::optional<std::string> start;      // "HH:mm"
  std::optional<std::string> end;        // "HH:mm" or "24:00"
  std::optional<double> slotMin;         // minutes between offered starts
  std::optional<double> maxOverbooks;    // overbooks a day in this rule
  std::optional<std::string> room;       // non-empty when present
  std::optional<std::string> validFrom;  // ISO date; a rule without it applies on no day
  std::optional<std::string> validTo;    // ISO date; absent or empty: open-ended
};

// The rules of a professional's `schedule` value in stored order; entries that are not maps are
// left out. Missing or not an array: no rules.
std::vector<ScheduleRule> readSchedule(const Value* schedule);

// The rules that apply on the ISO date (its weekday, within validFrom..validTo, both included),
// in stored order.
std::vector<ScheduleRule> rulesForDay(const std::vector<ScheduleRule>& schedule,
                                      std::string_view isoDate);

// The first rule applying on the start's date that holds the whole appointment [start, end):
// its `start` not after the start's "HH:mm" and its `end` not before the end's ("24:00" for an
// end at midnight). Nothing when the appointment runs past the midnight after its start.
std::optional<ScheduleRule> ruleCovering(const std::vector<ScheduleRule>& schedule,
                                         int64_t startMillis, int64_t endMillis);

// Half-open intervals [s1, e1) and [s2, e2) share some time; touching ones do not.
inline bool overlaps(int64_t s1, int64_t e1, int64_t s2, int64_t e2) { return s1 < e2 && s2 < e1; }

}  // namespace quelvo::appointments

#endif  // QUELVO_CORE_APPOINTMENTS_SCHEDULE_H_
