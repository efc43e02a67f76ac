// Free starts: the walk at the heart of availability. Given the day's opening windows (each
// with the step between offered starts), the busy intervals and the appointment's length, it
// lists the starts at which the whole appointment fits in its window, lies after now and
// touches no busy time. Pure function; thread-safe.
#ifndef QUELVO_CORE_APPOINTMENTS_FREE_STARTS_H_
#define QUELVO_CORE_APPOINTMENTS_FREE_STARTS_H_

#include <cstdint>
#include <vector>

namespace quelvo::appointments {

struct OpeningWindow {
  int64_t startMillis = 0;
  int64_t endMillis = 0;
  int64_t stepMillis = 0;  // a window without a positive step offers nothing
};

struct BusyInterval {
  int64_t startMillis = 0;  // included
  int64_t endMillis = 0;    // excluded
};

// For each window in order, t runs from its start by its step while t + duration is not after
// its end; t is kept when it is later than now and [t, t + duration) overlaps no busy interval.
// Starts offered by two windows appear twice; a non-positive duration offers nothing.
std::vector<int64_t> freeStarts(const std::vector<OpeningWindow>& windows,
                                std::vector<BusyInterval> busy, int64_t durationMillis,
                                int64_t nowMillis);

}  // namespace quelvo::appointments

#endif  // QUELVO_CORE_APPOINTMENTS_FREE_STARTS_H_
