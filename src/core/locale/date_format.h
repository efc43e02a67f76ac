// Date format: instants written for people, with ICU date patterns in the es-AR locale and the
// practice zone ("America/Argentina/Buenos_Aires"), e.g. the agenda heading "Lunes 2 de marzo"
// or a notice's "lun 2/3 09:00". Thread-safe: each thread keeps its own formatters.
#ifndef QUELVO_CORE_LOCALE_DATE_FORMAT_H_
#define QUELVO_CORE_LOCALE_DATE_FORMAT_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace quelvo::locale {

// Weekday, day and month name: "lunes 2 de marzo".
inline constexpr std::string_view kLongDatePattern = "cccc d 'de' LLLL";
// Abbreviated weekday, day/month without leading zeros, 24-hour time: "lun 2/3 09:00".
inline constexpr std::string_view kShortStartPattern = "ccc d/L HH:mm";
// 24-hour clock: "09:00".
inline constexpr std::string_view kClockPattern = "HH:mm";

// The instant written with an ICU (Unicode) date pattern, in es-AR and the practice zone. A
// pattern ICU cannot read gives an empty text.
std::string formatInPractice(int64_t millis, std::string_view icuPattern);

// The UTF-8 text with its first character upper-cased ("lunes" -> "Lunes", "ñandú" -> "Ñandú");
// the rest is left as it is.
std::string upperFirst(std::string_view utf8);

}  // namespace quelvo::locale

#endif  // QUELVO_CORE_LOCALE_DATE_FORMAT_H_
