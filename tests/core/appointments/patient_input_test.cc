/*
 * Table tests for the text readers behind patient entry: one tidies an email, one judges a bare
 * DNI strictly, and one reduces a DNI typed with dots or spaces to its digits.
 */
#include "core/appointments/patient_input.h"

#include <gtest/gtest.h>

namespace quelvo::appointments {
namespace {

TEST(NormalizeEmailTest, TrimsAndLowerCases) {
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

TEST(DniDigitsTest, TakesTheDniAsPrintedOnTheCard) {
  // Dots and spaces are dropped, while a dash or a letter refuses the whole text. Length is not
  // judged here: "1.234" gives "1234", which isDniText would refuse for having fewer than six
  // digits.
  const std::pair<std::string_view, std::optional<std::string>> cases[] = {
      {"20.804.880", "20804880"}, {"20 804 880", "20804880"},   {" 20804880 ", "20804880"},
      {"1.234", "1234"},          {"20-804-880", std::nullopt}, {"Paz 20", std::nullopt},
      {" . ", std::nullopt},      {"", std::nullopt},
  };
  for (const auto& [typed, digits] : cases) {
    SCOPED_TRACE(typed);
    EXPECT_EQ(dniDigits(typed), digits);
  }
}

}  // namespace
}  // namespace quelvo::appointments
