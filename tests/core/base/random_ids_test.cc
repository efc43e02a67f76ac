/*
 * Checks the length and alphabet of random ids and tokens.
 */
#include "core/base/random_ids.h"

#include <gtest/gtest.h>

#include <set>

namespace quelvo {
namespace {

TEST(IdsTest, AutoIdIsTwentyAlphabetCharacters) {
  std::set<std::string> seen;
  for (int i = 0; i < 200; ++i) {
    std::string id = autoId();
    ASSERT_EQ(id.size(), 20u);
    EXPECT_EQ(id.find_first_not_of(kAutoIdAlphabet), std::string::npos) << id;
    seen.insert(id);
  }
  // Any repeat among the 200 ids would make the set smaller.
  EXPECT_EQ(seen.size(), 200u);
}

TEST(IdsTest, TokensInEachEncoding) {
  // Base64 turns 24 bytes into exactly 32 characters, so no padding arises.
  std::string url = randomToken(24, "base64url");
  EXPECT_EQ(url.size(), 32u);
  EXPECT_EQ(url.find_first_of("=+/"), std::string::npos) << url;

  std::string hex = randomToken(3);
  EXPECT_EQ(hex.size(), 6u);
  EXPECT_EQ(hex.find_first_not_of("0123456789abcdef"), std::string::npos) << hex;

  // Four bytes leave one over, hence two padding signs.
  std::string padded = randomToken(4, "base64");
  EXPECT_EQ(padded.size(), 8u);
  EXPECT_EQ(padded.substr(6), "==");
}

}  // namespace
}  // namespace quelvo
