/*
 * Checks that amounts typed in pesos are read as whole cents, that cents are written back the
 * Argentine way, and that sums kept in cents stay exact.
 */
#include "core/locale/pesos.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace quelvo::locale {
namespace {

TEST(PesosTest, TypedAmountsAreReadAsCents) {
  // A comma only ever starts the cents, but a dot depends on what follows. Three digits make it a
  // thousands mark, so "1.500" is 150000 cents; one or two make it a decimal point, so "12.50" is
  // 1250; "1.2345" fits neither. Leading zeros don't count towards the size limit.
  const std::vector<std::pair<std::string, std::optional<int64_t>>> cases = {
      {"3000", 300000},
      {"3.000", 300000},
      {"$ 3.000", 300000},
      {"3.000,5", 300050},
      {"3.000,50", 300050},
      {"1.234.567,89", 123456789},
      {"3000.5", 300050},
      {"12.50", 1250},
      {"1.500", 150000},
      {"0,10", 10},
      {"0", 0},
      {" 25 000 ", 2500000},
      {"999.999.999,99", 99'999'999'999},
      {"", std::nullopt},
      {"$", std::nullopt},
      {"-100", std::nullopt},
      {"3.000,505", std::nullopt},
      {"30.00.0", std::nullopt},
      {"3,000.50", std::nullopt},
      {"1.23", 123},
      {"1.2345", std::nullopt},
      {"12a", std::nullopt},
      {"3.000,", std::nullopt},
      {",50", std::nullopt},
      {"1.000.000.000", std::nullopt},
      {"0000000000000000000001", 100},
  };
  for (const auto& [typed, cents] : cases) EXPECT_EQ(parsePesos(typed), cents) << typed;
}

TEST(PesosTest, CentsAreWrittenTheArgentineWay) {
  // Cents are left out when zero and otherwise take two digits, so 5 becomes "0,05".
  const std::vector<std::pair<int64_t, std::string>> cases = {{300000, "3.000"},
                                                              {300050, "3.000,50"},
                                                              {5, "0,05"},
                                                              {0, "0"},
                                                              {-150000, "-1.500"},
                                                              {123456789, "1.234.567,89"},
                                                              {99'999'999'999, "999.999.999,99"}};
  for (const auto& [cents, text] : cases) EXPECT_EQ(formatPesos(cents), text) << cents;
}

TEST(PesosTest, SumsInCentsDoNotDrift) {
  int64_t total = 0;
  for (int i = 0; i < 1000; ++i) total += *parsePesos("0,10");
  EXPECT_EQ(formatPesos(total), "100");
  EXPECT_EQ(centsOf(1500.5), 150050);
  // In binary floating point this sum is slightly more than 0.3; rounding to whole cents gives 30.
  EXPECT_EQ(centsOf(0.1 + 0.2), 30);
}

}  // namespace
}  // namespace quelvo::locale
