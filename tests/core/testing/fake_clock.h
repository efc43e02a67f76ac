// FakeClock: a Clock that tests set and advance by hand.
#ifndef QUELVO_TESTS_CORE_TESTING_FAKE_CLOCK_H_
#define QUELVO_TESTS_CORE_TESTING_FAKE_CLOCK_H_

#include <cstdint>

#include "core/base/clock.h"

namespace quelvo::testing {

class FakeClock final : public Clock {
 public:
  explicit FakeClock(int64_t millis = 1772900000000) : millis_(millis) {}
  int64_t nowMillis() const override { return millis_; }
  void set(int64_t millis) { millis_ = millis; }
  void advance(int64_t millis) { millis_ += millis; }

 private:
  int64_t millis_;
};

}  // namespace quelvo::testing

#endif  // QUELVO_TESTS_CORE_TESTING_FAKE_CLOCK_H_
