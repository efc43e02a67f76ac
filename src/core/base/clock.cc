/*
 * Implements the wall clock with std::chrono's system_clock.
 */
#include "core/base/clock.h"

#include <chrono>

namespace quelvo {

int64_t SystemClock::nowMillis() const {
  using namespace std::chrono;
  // The cast truncates finer ticks toward zero.
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace quelvo
