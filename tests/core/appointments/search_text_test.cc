/*
 * Checks how free text is folded for searching and cut into prefix tokens. normalizeSearchText is
 * tried alone on accents, case and outer blanks. The buildSearchTokens tests then expect the same
 * folding in its output, with prefixes of two to fifteen characters for each word, in input order
 * and without repeats.
 */
#include "core/appointments/search_text.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace quelvo::appointments {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(SearchTextTest, NormalizeRemovesAccentsLowerCasesAndTrims) {
  // Some literals are split in two because a hex escape takes in every hex digit after it: joined
  // to "ez", the `e` would become part of `\x83`.
  const struct {
    const char* text;
    const char* expected;
  } cases[] = {
      {"Núñez", "nunez"},
      {"Pérez", "perez"},
      {"  MUÑOZ Ávila\t", "munoz avila"},
      {"Güemes", "guemes"},
      {"BELÉN", "belen"},
      {"N\xCC\x83u\xCC\x81n\xCC\x83"
       "ez",
       "nunez"},  // already decomposed
      {"\xC2\xA0"
       "Ana\xE3\x80\x80",
       "ana"},                   // no-break and ideographic spaces
      {"Ana  Sol", "ana  sol"},  // inner blanks stay
      {"Straße", "straße"},
      {"Ça", "ca"},
      {"", ""},
      {"   ", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(normalizeSearchText(c.text), c.expected) << c.text;
}

TEST(SearchTextTest, NormalizeKeepsMarksOutsideTheCombiningDiacriticsBlock) {
  // U+0483 (a Cyrillic combining mark) is outside U+0300..U+036F and stays.
  EXPECT_EQ(normalizeSearchText("A\xD2\x83"), "a\xD2\x83");
}

TEST(SearchTextTest, TokensArePrefixesOfEveryWordInOrder) {
  EXPECT_THAT(buildSearchTokens({"Ana Sol", "Núñez", "30123456"}),
              ElementsAre("an", "ana", "so", "sol", "nu", "nun", "nune", "nunez", "30", "301",
                          "3012", "30123", "301234", "3012345", "30123456"));
}

TEST(SearchTextTest, TokensKeepOnlyTheFirstOccurrence) {
  // "Anabel" adds only what "Ana" has not given already, and "ANA" folds to the same prefixes, so
  // it adds nothing.
  EXPECT_THAT(buildSearchTokens({"Ana Anabel", "ANA"}),
              ElementsAre("an", "ana", "anab", "anabe", "anabel"));
}

TEST(SearchTextTest, ShortAndLongWordsAreBounded) {
  EXPECT_THAT(buildSearchTokens({"a"}), IsEmpty());
  EXPECT_THAT(buildSearchTokens({"a b c"}), IsEmpty());
  const std::vector<std::string> tokens = buildSearchTokens({"abcdefghijklmnopqrst"});
  // Lengths 2 to 15 make fourteen prefixes; the letters after the fifteenth are never indexed.
  ASSERT_EQ(tokens.size(), 14u);
  EXPECT_EQ(tokens.front(), "ab");
  EXPECT_EQ(tokens.back(), "abcdefghijklmno");
  // Length counts characters, not bytes: fifteen accented letters make a token of fifteen.
  const std::vector<std::string> wide = buildSearchTokens({"ñññññññññññññññññññ"});
  ASSERT_EQ(wide.size(), 14u);
  EXPECT_EQ(wide.back(), "nnnnnnnnnnnnnnn");
}

TEST(SearchTextTest, MissingAndBlankTextsGiveNothing) {
  EXPECT_THAT(buildSearchTokens({}), IsEmpty());
  EXPECT_THAT(buildSearchTokens({std::nullopt, "", "  \n "}), IsEmpty());
  // A tab parts words as a space does, and outer blanks make no empty word.
  EXPECT_THAT(buildSearchTokens({std::nullopt, " Sol\tRíos "}),
              ElementsAre("so", "sol", "ri", "rio", "rios"));
}

}  // namespace
}  // namespace quelvo::appointments
