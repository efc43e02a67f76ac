/*
 * Fixes the exact digest pinHash gives for a member and PIN, and the rule that a PIN is four ASCII
 * digits. That rule is tested in both its forms, the yes-or-no isValidPin and the throwing
 * checkPinFormat.
 */
#include "core/identity/pin.h"

#include <gtest/gtest.h>

#include <string>

#include "core/base/store_error.h"

namespace quelvo::identity {
namespace {

// An empty string passes too, so the length is checked separately.
bool isLowerHex(const std::string& text) {
  return text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// Records holding this digest must still match their PIN, so a change to the salted text would
// shut their members out.
TEST(PinHashTest, IsTheSha256OfTheSaltedText) {
  // sha256("kx-cod|u-abc|1234"), computed independently with coreutils' sha256sum.
  EXPECT_EQ(pinHash("u-abc", "1234"),
            "a9fca69cbc61e6ca17c4142a0b4270c8256d353ee707e4daa4d23adda9116644");
}

TEST(PinHashTest, IsSixtyFourLowercaseHexDigits) {
  for (const char* pin : {"0000", "1234", "9999"}) {
    std::string hash = pinHash("u-AbCdEfGhIjKl", pin);
    EXPECT_EQ(hash.size(), 64u) << pin;
    EXPECT_TRUE(isLowerHex(hash)) << hash;
  }
}

TEST(PinHashTest, SamePinDiffersPerMember) {
  EXPECT_NE(pinHash("u-aaaaaaaaaaaa", "1234"), pinHash("u-bbbbbbbbbbbb", "1234"));
  EXPECT_NE(pinHash("u-aaaaaaaaaaaa", "1234"), pinHash("u-aaaaaaaaaaaa", "1235"));
}

struct PinCase {
  const char* pin;
  bool valid;
};

class PinFormatTest : public ::testing::TestWithParam<PinCase> {};

TEST_P(PinFormatTest, AcceptsExactlyFourAsciiDigits) {
  const PinCase& c = GetParam();
  EXPECT_EQ(isValidPin(c.pin), c.valid) << c.pin;
  if (c.valid) {
    EXPECT_NO_THROW(checkPinFormat(c.pin));
  } else {
    try {
      checkPinFormat(c.pin);
      // FAIL returns from the test instead of throwing, so the catch below cannot swallow it.
      FAIL() << "accepted " << c.pin;
    } catch (const StoreError& e) {
      EXPECT_TRUE(e.hasCode("invalid-argument"));
      EXPECT_STREQ(e.what(), "El PIN tiene que tener 4 números.");
    }
  }
}

// The last two rows are four characters each but 8 and 12 bytes in UTF-8, so neither counting
// characters nor a Unicode digit test would do.
INSTANTIATE_TEST_SUITE_P(Cases, PinFormatTest,
                         ::testing::Values(PinCase{"0000", true}, PinCase{"0427", true},
                                           PinCase{"123", false}, PinCase{"12345", false},
                                           PinCase{"12a4", false}, PinCase{"12 4", false},
                                           PinCase{" 1234", false}, PinCase{"", false},
                                           PinCase{"١٢٣٤", false},        // Arabic-Indic digits
                                           PinCase{"１２３４", false}));  // full-width digits

}  // namespace
}  // namespace quelvo::identity
