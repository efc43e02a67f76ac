/*
 * Formats instants as Argentine Spanish dates and clock times in the practice's zone, and
 * capitalises the first letter of such a text. The expected texts are fixed while the computer's
 * zone changes, which shows that the zone of the machine has no say in the result.
 */
#include "core/locale/date_format.h"

#include <gtest/gtest.h>

#include "locale/zone_override.h"

namespace quelvo::locale {
namespace {

using testing::utcMillis;
using testing::ZoneOverride;

struct FormatCase {
  int64_t millis;
  const char* longDate;
  const char* shortStart;
};

// One instant per weekday and per month, at 15:00 in Buenos Aires (18:00 UTC).
const FormatCase kCases[] = {
    {utcMillis(2026, 3, 2, 12, 0), "lunes 2 de marzo", "lun 2/3 09:00"},
    {utcMillis(2026, 1, 1, 18, 0), "jueves 1 de enero", "jue 1/1 15:00"},
    {utcMillis(2026, 2, 1, 18, 0), "domingo 1 de febrero", "dom 1/2 15:00"},
    {utcMillis(2026, 3, 4, 18, 0), "miércoles 4 de marzo", "mié 4/3 15:00"},
    {utcMillis(2026, 4, 4, 18, 0), "sábado 4 de abril", "sáb 4/4 15:00"},
    {utcMillis(2026, 5, 5, 18, 0), "martes 5 de mayo", "mar 5/5 15:00"},
    {utcMillis(2026, 6, 5, 18, 0), "viernes 5 de junio", "vie 5/6 15:00"},
    {utcMillis(2026, 7, 6, 18, 0), "lunes 6 de julio", "lun 6/7 15:00"},
    {utcMillis(2026, 8, 6, 18, 0), "jueves 6 de agosto", "jue 6/8 15:00"},
    {utcMillis(2026, 9, 6, 18, 0), "domingo 6 de septiembre", "dom 6/9 15:00"},
    {utcMillis(2026, 10, 7, 18, 0), "miércoles 7 de octubre", "mié 7/10 15:00"},
    {utcMillis(2026, 11, 7, 18, 0), "sábado 7 de noviembre", "sáb 7/11 15:00"},
    {utcMillis(2026, 12, 8, 18, 0), "martes 8 de diciembre", "mar 8/12 15:00"},
    // 01:30 UTC is still the evening before in Buenos Aires.
    {utcMillis(2026, 3, 3, 1, 30), "lunes 2 de marzo", "lun 2/3 22:30"},
};

TEST(DateFormatTest, WritesEsArPatternsInThePracticeZone) {
  // At 18:00 UTC it is already 03:00 of the next day in Tokyo, so a date taken from the computer's
  // zone would show the wrong weekday and day: Friday the 2nd for the first of January.
  for (const char* computer : {"Asia/Tokyo", "Europe/Madrid"}) {
    ZoneOverride zone(computer);
    for (const FormatCase& c : kCases) {
      EXPECT_EQ(formatInPractice(c.millis, kLongDatePattern), c.longDate) << computer;
      EXPECT_EQ(formatInPractice(c.millis, kShortStartPattern), c.shortStart) << computer;
    }
  }
  EXPECT_EQ(formatInPractice(utcMillis(2026, 3, 2, 12, 5), kClockPattern), "09:05");
}

TEST(DateFormatTest, UpperFirstChangesOnlyTheFirstCharacter) {
  // Letters such as "ñ" take two bytes in UTF-8, so raising the first byte alone would not work.
  // Texts that start with a digit or a capital, and the empty text, come back as they were.
  const struct {
    const char* text;
    const char* expected;
  } cases[] = {
      {"lunes 2 de marzo", "Lunes 2 de marzo"},
      {"miércoles", "Miércoles"},
      {"ñandú", "Ñandú"},
      {"élite", "Élite"},
      {"Ya está", "Ya está"},
      {"2 de marzo", "2 de marzo"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(upperFirst(c.text), c.expected) << c.text;
  EXPECT_EQ(upperFirst(formatInPractice(utcMillis(2026, 3, 2, 12, 0), kLongDatePattern)),
            "Lunes 2 de marzo");
}

}  // namespace
}  // namespace quelvo::locale
