/*
 * Tables of typed text against stored text for the phone and email normalizers, plus accepted and
 * refused samples for the DNI check. The normalizers answer nullopt when nothing usable is left,
 * while the DNI check takes its text as it stands, so even a leading space is refused.
 */
#include "core/appointments/patient_input.h"

#include <gtest/gtest.h>

namespace quelvo::appointments {
namespace {

TEST(NormalizePhoneTest, KeepsDigitsAndPlusAndAddsTheMobilePrefix) {
  // Without a plus, +549 goes before all the digits, so (0351) 15-555-1234 keeps both its 0 and
  // its 15. With a plus, the typed country code stands.
  const std::pair<std::string_view, std::optional<std::string>> cases[] = {
      {"11 2345-6789", "+5491123456789"},
      {"+54 9 11 2345 6789", "+5491123456789"},
      {"(0351) 15-555-1234",
       "+549035115555"
       "1234"},
      {"+1 (555) 010-9999", "+15550109999"},
      {"", std::nullopt},
      {"  -  ", std::nullopt},
      {"sin celular", std::nullopt},
  };
  for (const auto& [typed, stored] : cases) {
    SCOPED_TRACE(typed);
    EXPECT_EQ(normalizePhone(typed), stored);
  }
}

TEST(NormalizeEmailTest, TrimsAndLowerCases) {
  // Ú and Ñ must be lowered too, which a byte-wise ASCII conversion would not do.
  const std::pair<std::string_view, std::optional<std::string>> cases[] = {
      {"  Ana.Perez@Mail.COM ", "ana.perez@mail.com"},
      {"\tNÚÑEZ@correo.ar\n", "núñez@correo.ar"},
      {"   ", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [typed, stored] : cases) {
    SCOPED_TRACE(typed);
    EXPECT_EQ(normalizeEmail(typed), stored);
  }
}

TEST(IsDniTextTest, AcceptsSixToNineDigitsOnly) {
  for (std::string_view dni : {"123456", "12345678", "123456789"})
    EXPECT_TRUE(isDniText(dni)) << dni;
  for (std::string_view text : {"12345", "1234567890", "12.345.678", "1234567a", " 1234567", ""}) {
    EXPECT_FALSE(isDniText(text)) << text;
  }
}

}  // namespace
}  // namespace quelvo::appointments
