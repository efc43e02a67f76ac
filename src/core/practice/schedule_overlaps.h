// Schedule overlaps: two rules of one professional that would both offer the same time on some
// date. Booking reads the first rule that covers an appointment, so overlapping rules would make
// the second one's slot length, room and overbooks silently lost; the editor refuses them.
// Pure function; thread-safe.
#ifndef QUELVO_CORE_PRACTICE_SCHEDULE_OVERLAPS_H_
#define QUELVO_CORE_PRACTICE_SCHEDULE_OVERLAPS_H_

#include <string>
#include <vector>

#include "core/store/value.h"

namespace quelvo::practice {

// One message per pair of rules, the earlier in list order first, with the same weekday, whose
// hours overlap (each starts before the other ends: rules that only touch do not) and whose
// validity periods overlap (each begins on or before the other's last day, a rule without end
// lasting forever): "Martes: 09:00–13:00 se superpone con 12:00–14:00". Meant for rules that
// validateScheduleRule accepts; elements that are not such rules are skipped.
std::vector<std::string> findScheduleOverlaps(const Array& rules);

}  // namespace quelvo::practice

#endif  // QUELVO_CORE_PRACTICE_SCHEDULE_OVERLAPS_H_
