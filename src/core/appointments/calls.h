// Calls to the consulting room: each "Hacer pasar" leaves one record in "orgs/local/calls" for
// the waiting room's calling screen, with only what that screen shows to the patients waiting —
// the patient's surname and initial and where to go ("Pérez, J." → "Consultorio 2") — and the
// moment of the call. The collection keeps the newest kKeptCalls; older ones go in the commit of
// a new call. Pure functions; thread-safe.
#ifndef QUELVO_CORE_APPOINTMENTS_CALLS_H_
#define QUELVO_CORE_APPOINTMENTS_CALLS_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/store/snapshot.h"
#include "core/store/value.h"

namespace quelvo::appointments {

inline constexpr std::string_view kCalls = "orgs/local/calls";
inline constexpr size_t kKeptCalls = 12;

// "Pérez, J." of "Pérez, Juan Carlos"; a name without a comma is kept as it is.
std::string calledName(std::string_view storedName);

// {name, room, at: commit time} for the appointment called in: its room; when it has none, the
// room of the professional's working hours that hold it now; else the professional's name read
// first name first. `professional` may be null (a record that is gone).
Map callRecord(const Map& appointment, const Map* professional);

// The calls to take away so that, with one more, kKeptCalls stay: all but the newest
// kKeptCalls - 1, by `at` (ties by id).
std::vector<std::string> callsToDrop(const std::vector<DocSnapshot>& calls);

}  // namespace quelvo::appointments

#endif  // QUELVO_CORE_APPOINTMENTS_CALLS_H_
