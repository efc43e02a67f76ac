// Holiday seeding: keeps the stored holiday calendar ("holidays/{year}", one document per
// year) filled in for the current year and the next two. Stored entries always win: a name or
// a date entered by hand is never overwritten or removed, only computed dates that are missing
// are added. Single-threaded, like the Store.
#ifndef QUELVO_CORE_APPOINTMENTS_HOLIDAY_SEED_H_
#define QUELVO_CORE_APPOINTMENTS_HOLIDAY_SEED_H_

#include <cstdint>

#include "core/store/store.h"

namespace quelvo::appointments {

// How many years, starting with the current one, are kept seeded.
inline constexpr int kSeededYears = 3;

// For the year of `nowMillis` on the computer's calendar and the next two: the stored dates
// laid over the computed ones; a year whose stored map lacks some computed date is written
// whole with the union. All such writes go in one commit; nothing is written when no date is
// missing. A failed commit throws.
void seedHolidays(Store& store, int64_t nowMillis);

}  // namespace quelvo::appointments

#endif  // QUELVO_CORE_APPOINTMENTS_HOLIDAY_SEED_H_
