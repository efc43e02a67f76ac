// ZoneOverride: sets the computer's zone (the TZ variable and ICU's default zone) for the life
// of a test and puts the previous one back, so tests can show which functions follow it.
#ifndef QUELVO_TESTS_CORE_LOCALE_ZONE_OVERRIDE_H_
#define QUELVO_TESTS_CORE_LOCALE_ZONE_OVERRIDE_H_

#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>
#include <string>

namespace quelvo::testing {

class ZoneOverride {
 public:
  explicit ZoneOverride(const char* zone) : previousIcu_(icu::TimeZone::createDefault()) {
    if (const char* tz = std::getenv("TZ")) previousTz_ = tz;
    ::setenv("TZ", zone, 1);
    ::tzset();
    icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone(zone));
  }
  ~ZoneOverride() {
    if (previousTz_) {
      ::setenv("TZ", previousTz_->c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
    icu::TimeZone::adoptDefault(previousIcu_.release());
  }
  ZoneOverride(const ZoneOverride&) = delete;
  ZoneOverride& operator=(const ZoneOverride&) = delete;

 private:
  std::optional<std::string> previousTz_;
  std::unique_ptr<icu::TimeZone> previousIcu_;
};

// Milliseconds of a UTC date and time, computed without the code under test.
inline int64_t utcMillis(int year, unsigned month, unsigned day, int hour = 0, int minute = 0,
                         int second = 0) {
  using namespace std::chrono;
  const sys_days date{
      year_month_day{std::chrono::year{year}, std::chrono::month{month}, std::chrono::day{day}}};
  return duration_cast<milliseconds>(date.time_since_epoch() + hours{hour} + minutes{minute} +
                                     seconds{second})
      .count();
}

}  // namespace quelvo::testing

#endif  // QUELVO_TESTS_CORE_LOCALE_ZONE_OVERRIDE_H_
