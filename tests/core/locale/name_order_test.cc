/*
 * Sorts names the Spanish way with nameBefore, where case and accents do not separate A from Á.
 */
#include "core/locale/name_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace quelvo::locale {
namespace {

TEST(NameOrderTest, AccentsAtTheFirstLevelAndEnyeAfterN) {
  std::vector<std::string> names = {"Zeta", "Ñandú Salud", "OSDE", "Ámparo", "Nación", "avalian"};
  std::sort(names.begin(), names.end(), nameBefore);
  EXPECT_EQ(names, (std::vector<std::string>{"Ámparo", "avalian", "Nación", "Ñandú Salud", "OSDE",
                                             "Zeta"}));
  // std::sort needs a strict order, in which no name comes before itself.
  EXPECT_FALSE(nameBefore("OSDE", "OSDE"));
}

}  // namespace
}  // namespace quelvo::locale
