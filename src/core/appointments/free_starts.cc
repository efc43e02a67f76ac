#include "core/appointments/free_starts.h"

#include <algorithm>

#include "core/appointments/schedule.h"

namespace quelvo::appointments {
namespace {

// Busy intervals sorted by start, each paired with the latest end among it and those before,
// so one binary search answers whether [t, t + d) meets any of them.
class BusyIndex {
 public:
  explicit BusyIndex(std::vector<BusyInterval> busy) : busy_(std::move(busy)) {
    std::sort(busy_.begin(), busy_.end(), [](const BusyInterval& a, const BusyInterval& b) {
      return a.startMillis < b.startMillis;
    });
    int64_t reach = INT64_MIN;
    reach_.reserve(busy_.size());
    for (const BusyInterval& interval : busy_) {
      reach = std::max(reach, interval.endMillis);
      reach_.push_back(reach);
    }
  }

  bool meets(int64_t start, int64_t end) const {
    // Only intervals starting before `end` can overlap; among them, one overlaps exactly when
    // the furthest end reaches past `start` (and the interval is not empty).
    const auto firstAfter = std::partition_point(
        busy_.begin(), busy_.end(), [end](const BusyInterval& b) { return b.startMillis < end; });
    for (auto it = firstAfter; it != busy_.begin();) {
      --it;
      const auto index = static_cast<size_t>(it - busy_.begin());
      if (reach_[index] <= start) return false;
      if (overlaps(start, end, it->startMillis, it->endMillis)) return true;
    }
    return false;
  }

 private:
  std::vector<BusyInterval> busy_;
  std::vector<int64_t> reach_;
};

}  // namespace

std::vector<int64_t> freeStarts(const std::vector<OpeningWindow>& windows,
                                std::vector<BusyInterval> busy, int64_t durationMillis,
                                int64_t nowMillis) {
  std::vector<int64_t> starts;
  if (durationMillis <= 0) return starts;
  const BusyIndex index(std::move(busy));
  for (const OpeningWindow& window : windows) {
    if (window.stepMillis <= 0) continue;
    for (int64_t t = window.startMillis; t + durationMillis <= window.endMillis;
         t += window.stepMillis) {
      if (t <= nowMillis) continue;
      if (!index.meets(t, t + durationMillis)) starts.push_back(t);
    }
  }
  return starts;
}

}  // namespace quelvo::appointments
