/*
 * Steps from an appointment's start to its end in cells and names each by professional and UTC
 * minute. Using UTC keeps names from repeating when local clocks go back.
 */
#include "core/appointments/slot_locks.h"

#include <chrono>
#include <cstdio>

namespace quelvo::appointments {
namespace {

// The instant's UTC minute as "yyyyMMddHHmm".
std::string utcMinuteKey(int64_t millis) {
  using namespace std::chrono;
  const sys_time<milliseconds> instant{milliseconds(millis)};
  // Floor rounds towards the past, so the time of day is not negative even before 1970.
  const auto day = floor<days>(instant);
  const year_month_day date{day};
  const hh_mm_ss time{floor<minutes>(instant - day)};
  char key[32];
  std::snprintf(key, sizeof key, "%04d%02u%02u%02d%02d", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()));
  return key;
}

}  // namespace

std::vector<std::string> slotLockIds(std::string_view professionalId, int64_t startMillis,
                                     int64_t endMillis) {
  std::vector<std::string> ids;
  // Cells are counted from the start itself, so overlapping appointments share names only if both
  // start on cell boundaries. 12:00 to 12:12 takes 1200, 1205 and 1210; an end not after the start
  // gives none.
  for (int64_t cell = startMillis; cell < endMillis; cell += kSlotCellMillis) {
    ids.push_back(std::string(professionalId) + "_" + utcMinuteKey(cell));
  }
  return ids;
}

}  // namespace quelvo::appointments
