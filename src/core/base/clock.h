// Clock: where the core reads the current time. Everything that needs "now" takes a Clock so
// tests can set it (see tests/core/testing/fake_clock.h). nowMillis is const and SystemClock
// keeps no state, so the system clock may be read from any thread (the day's copy of a server
// reads it from a thread of its own); a test's clock is set and read on the test's thread.
#ifndef QUELVO_CORE_BASE_CLOCK_H_
#define QUELVO_CORE_BASE_CLOCK_H_

#include <cstdint>

namespace quelvo {

class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds since 1970-01-01T00:00:00Z.
  virtual int64_t nowMillis() const = 0;
};

// The computer's wall clock.
class SystemClock final : public Clock {
 public:
  int64_t nowMillis() const override;
};

}  // namespace quelvo

#endif  // QUELVO_CORE_BASE_CLOCK_H_
