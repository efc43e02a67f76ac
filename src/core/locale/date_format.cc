#include "core/locale/date_format.h"

#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <map>
#include <memory>

#include "core/locale/practice_time.h"

namespace quelvo::locale {
namespace {

std::unique_ptr<icu::SimpleDateFormat> makeFormatter(std::string_view pattern) {
  UErrorCode status = U_ZERO_ERROR;
  auto formatter = std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString::fromUTF8(pattern),
                                                           icu::Locale("es", "AR"), status);
  if (U_FAILURE(status)) return nullptr;
  formatter->adoptTimeZone(
      icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(kPracticeZone)));
  return formatter;
}

// Building a formatter loads locale data and compiles the pattern, which costs far more than
// formatting; the few patterns in use are kept per thread (ICU formatters are not shareable).
const icu::SimpleDateFormat* formatterFor(std::string_view pattern) {
  thread_local std::map<std::string, std::unique_ptr<icu::SimpleDateFormat>, std::less<>> cache;
  auto it = cache.find(pattern);
  if (it == cache.end()) {
    it = cache.emplace(std::string(pattern), makeFormatter(pattern)).first;
  }
  return it->second.get();
}

}  // namespace

std::string formatInPractice(int64_t millis, std::string_view icuPattern) {
  const icu::SimpleDateFormat* formatter = formatterFor(icuPattern);
  if (formatter == nullptr) return {};
  icu::UnicodeString text;
  formatter->format(static_cast<UDate>(millis), text);
  std::string out;
  return text.toUTF8String(out);
}

std::string upperFirst(std::string_view utf8) {
  if (utf8.empty()) return {};
  int32_t end = 0;
  UChar32 first = 0;
  U8_NEXT(utf8, end, static_cast<int32_t>(utf8.size()), first);
  if (first < 0) return std::string(utf8);  // not UTF-8 at the start: leave it
  icu::UnicodeString head(first);
  head.toUpper(icu::Locale::getRoot());
  std::string out;
  head.toUTF8String(out);
  out.append(utf8.substr(static_cast<size_t>(end)));
  return out;
}

}  // namespace quelvo::locale
