/*
 * Cleans up and judges text that people type: trimming, lower-casing, measuring length and two
 * checks on email addresses. Blanks and letters are handled as Unicode characters rather than
 * bytes, so a no-break space trims and "Ñ" lower-cases. looksLikeEmail is the loose check,
 * isPlainEmail the strict one, and neither trims its input first.
 */
#include "core/locale/typed_text.h"

#include <gtest/gtest.h>

namespace quelvo::locale {
namespace {

struct TrimCase {
  const char* input;
  const char* trimmed;
};

class TrimTextTest : public ::testing::TestWithParam<TrimCase> {};

TEST_P(TrimTextTest, RemovesBlanksAtBothEndsOnly) {
  // Blanks inside stay as typed: the two spaces in "Ana  Pérez" survive.
  EXPECT_EQ(trimText(GetParam().input), GetParam().trimmed);
}

INSTANTIATE_TEST_SUITE_P(Cases, TrimTextTest,
                         ::testing::Values(TrimCase{"", ""}, TrimCase{"   ", ""},
                                           TrimCase{" Ana  Pérez\t\n", "Ana  Pérez"},
                                           TrimCase{"\xC2\xA0Ñoño\xE2\x80\x83",
                                                    "Ñoño"},                      // NBSP, em space
                                           TrimCase{"\xEF\xBB\xBFx", "x"},        // BOM
                                           TrimCase{"\xC2\x85x", "\xC2\x85x"}));  // NEL stays

TEST(TypedTextTest, LowerCasesAndTrimsEmails) {
  EXPECT_EQ(trimLowerText("  Consultorio@Ejemplo.COM.AR "), "consultorio@ejemplo.com.ar");
  EXPECT_EQ(trimLowerText("ÑANDÚ@x.ar"), "ñandú@x.ar");
  // lowerText changes case alone and leaves the outer blanks; trimLowerText does both.
  EXPECT_EQ(lowerText(" Plan ÚNICO "), " plan único ");
}

TEST(TypedTextTest, CountsUtf16Units) {
  EXPECT_EQ(textLength(""), 0u);
  EXPECT_EQ(textLength("Ñ"), 1u);  // two UTF-8 bytes, one character
  EXPECT_EQ(textLength("😀"), 2u);  // outside the BMP: a surrogate pair
  EXPECT_EQ(textLength("Ana"), 3u);
}

TEST(TypedTextTest, EmailShape) {
  struct Case {
    const char* text;
    bool looks;
  };
  // The part after the "@" needs a point with something on both sides of it. That is why "a@.c"
  // fails while "a@..b" passes: its second point has a point before it and "b" after.
  const Case cases[] = {
      {"ana@consultorio.com.ar", true},
      {"a@b.c", true},
      {"ñandú@correo.ar", true},
      {"a@..b", true},  // points may follow the "@" directly
      {"", false},
      {"ana", false},
      {"@b.c", false},
      {"a@.c", false},
      {"a@b.", false},
      {"a@bc", false},
      {"a@b@c.d", false},
      {"an a@b.c", false},
      {"ana@b.c ", false},          // blanks are not trimmed here
      {"ana@b\xC2\xA0x.c", false},  // a no-break space is a blank too
      {"ana@b.c\xC2\x85", true},    // NEL is not
  };
  for (const Case& c : cases) EXPECT_EQ(looksLikeEmail(c.text), c.looks) << c.text;
}

TEST(TypedTextTest, PlainEmail) {
  struct Case {
    const char* text;
    bool plain;
  };
  // Narrower than the loose check: "a@..b" passes there and fails here. Characters with a meaning
  // of their own in a URL, such as "?", "&" and "%", are refused, as are points at the edges of a
  // part or side by side.
  const Case cases[] = {
      {"ana@consultorio.com.ar", true},
      {"ana.paula_g+turnos-1@mi-correo.ar", true},
      {"ñandú@correo.ar", true},
      {"x@y.com?bcc=z@w.com", false},
      {"x@y.com&body=hola", false},
      {"x%40y@w.com", false},
      {"\"a\"@b.com", false},
      {"a b@c.com", false},
      {"ana@b\xC2\xA0x.com", false},
      {"a@bc", false},
      {"a@..b", false},
      {"a@b..c", false},
      {"a@-b.c", false},
      {".a@b.c", false},
      {"a.@b.c", false},
      {"@b.c", false},
      {"a@", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(isPlainEmail(c.text), c.plain) << c.text;
}

}  // namespace
}  // namespace quelvo::locale
