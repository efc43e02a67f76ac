/*
 * Checks how phone numbers typed the Argentine way become international ones, how an area code is
 * taken from the practice's own phone, and how a stored number is told to be a mobile or a
 * landline. The first builds on the second: a number typed without an area code borrows the
 * practice's.
 */
#include "core/locale/argentine_phone.h"

#include <gtest/gtest.h>

#include <string>

namespace quelvo::locale {
namespace {

constexpr char kPracticeInCapital[] = "011 4321-0000";

// A row with both texts empty is blank input, which is neither stored nor a problem. The kind is
// compared only when a number was stored.
struct PhoneCase {
  const char* typed;
  const char* stored;   // empty: refused
  const char* problem;  // empty: stored
  PhoneKind kind = PhoneKind::kMobile;
};

class ReadTypedPhoneTest : public ::testing::TestWithParam<PhoneCase> {};

TEST_P(ReadTypedPhoneTest, ReadsAsDialledInArgentina) {
  const PhoneCase& c = GetParam();
  const TypedPhone phone = readTypedPhone(c.typed, kPracticeInCapital);
  EXPECT_EQ(phone.problem, c.problem) << c.typed;
  EXPECT_EQ(phone.e164.value_or(""), c.stored) << c.typed;
  if (phone.e164) {
    EXPECT_EQ(phone.kind, c.kind) << c.typed;
  }
}

// "011 15 5555-1234" loses the leading 0, keeps area code 11, and its 15 becomes the 9 after +54,
// giving +5491155551234. Without a 15 the leading 0 decides: "11 2345-6789" is read as a mobile,
// "0351 455-1234" as a landline. "4555-1234" has no area code and takes 11 from the practice.
INSTANTIATE_TEST_SUITE_P(
    WhatPeopleWrite, ReadTypedPhoneTest,
    ::testing::Values(
        // what front desks type, with what used to be stored beside it
        PhoneCase{"011 15 5555-1234", "+5491155551234", ""},                // was +5490111555551234
        PhoneCase{"(0351) 15 555-1234", "+5493515551234", ""},              // was +5490351155551234
        PhoneCase{"5491155551234", "+5491155551234", ""},                   // was +5495491155551234
        PhoneCase{"4555-1234", "+541145551234", "", PhoneKind::kLandline},  // was +54945551234
        PhoneCase{"11-5555 12a4", "", kPhoneCharactersMessage},             // was +549115555124
        PhoneCase{"1234", "", kPhoneInvalidMessage},                        // was +5491234
        // the forms of the mobile rule
        PhoneCase{"11 2345-6789", "+5491123456789", ""},
        PhoneCase{"+54 9 11 2345 6789", "+5491123456789", ""},
        PhoneCase{"0054 9 11 2345 6789", "+5491123456789", ""},
        PhoneCase{"15 5555-1234", "+5491155551234", ""},  // the practice's area code
        PhoneCase{"0223 15 455-1234", "+5492234551234", ""},
        // landlines as dialled
        PhoneCase{"(011) 4555-1234", "+541145551234", "", PhoneKind::kLandline},
        PhoneCase{"+54 11 4555 1234", "+541145551234", "", PhoneKind::kLandline},
        PhoneCase{"0351 455-1234", "+543514551234", "", PhoneKind::kLandline},
        // not numbers of the plan
        PhoneCase{"011 15 5555", "", kPhoneInvalidMessage},
        PhoneCase{"0800 555 1234", "", kPhoneInvalidMessage},
        PhoneCase{"+54 11 2345 6789 1", "", kPhoneInvalidMessage},
        PhoneCase{"11 2345 6789 ext 2", "", kPhoneCharactersMessage},
        PhoneCase{"11 2345+6789", "", kPhoneCharactersMessage}, PhoneCase{"  ", "", ""},
        PhoneCase{" - ", "", ""}));

TEST(ReadTypedPhoneTest, ALocalNumberNeedsThePracticesAreaCode) {
  EXPECT_EQ(readTypedPhone("4555-1234", "").problem, kPhoneAreaMessage);
  // A practice phone that has no area code itself can't lend one, so this ends like an empty one.
  EXPECT_EQ(readTypedPhone("4555-1234", "4321-0000").problem, kPhoneAreaMessage);
  EXPECT_EQ(readTypedPhone("455-1234", "(0351) 422-1111").e164.value_or(""), "+543514551234");
  // a practice whose phone is a mobile lends its area code too
  EXPECT_EQ(readTypedPhone("15 455-1234", "+54 9 351 422 1111").e164.value_or(""),
            "+5493514551234");
}

// Area codes here have two to four digits, and with the local number they make ten: 11 and
// 43210000, or 2966 and 421111. A leading 0 or +54 9 is not part of the code.
TEST(AreaCodeOfTest, ReadsThePracticesPhone) {
  EXPECT_EQ(areaCodeOf("011 4321-0000"), "11");
  EXPECT_EQ(areaCodeOf("(0351) 422-1111"), "351");
  EXPECT_EQ(areaCodeOf("+54 9 2966 42-1111"), "2966");
  EXPECT_EQ(areaCodeOf("4321-0000"), "");
  EXPECT_EQ(areaCodeOf(""), "");
}

TEST(StoredPhoneKindTest, TellsMobilesLandlinesAndNumbersThatDoNotExist) {
  EXPECT_EQ(storedPhoneKind("+5491155551234"), PhoneKind::kMobile);
  EXPECT_EQ(storedPhoneKind("+541145551234"), PhoneKind::kLandline);
  // This one still carries the 0 and the 15 of the dialled form, and the next has too few digits;
  // neither gets a kind.
  EXPECT_EQ(storedPhoneKind("+5490111555551234"), std::nullopt);
  EXPECT_EQ(storedPhoneKind("+54945551234"), std::nullopt);
  EXPECT_EQ(storedPhoneKind("5491155551234"), std::nullopt);  // not international
  EXPECT_TRUE(reachesMobile("+5491155551234"));
  EXPECT_FALSE(reachesMobile("+541145551234"));
  EXPECT_FALSE(reachesMobile("+5491234"));
}

}  // namespace
}  // namespace quelvo::locale
