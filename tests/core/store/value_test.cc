/*
 * Checks the values the store works with: time stamps, insertion-ordered maps, the order across
 * types, equality and field transforms. Order and equality are tested apart because they disagree
 * on purpose: maps with different content compare as 0 and still are not equal. The tests build
 * their own values and share nothing, except that the long-key test reads a static count of
 * interned keys and so compares it with a reading taken just before.
 */
#include "core/store/value.h"

#include <gtest/gtest.h>

#include "testing/fake_clock.h"

namespace quelvo {
namespace {

TEST(TimestampTest, FromMillisSplitsSecondsAndNanoseconds) {
  struct Case {
    double millis;
    int64_t seconds;
    int32_t nanoseconds;
  };
  // Negative times round down, so the nanoseconds stay at zero or above: -1 ms is second -1 plus
  // 999 ms, and -1500 ms is second -2 plus 500 ms.
  for (const Case& c : {Case{1700000000123, 1700000000, 123000000}, Case{-1, -1, 999000000},
                        Case{0, 0, 0}, Case{-1500, -2, 500000000}}) {
    Timestamp t = Timestamp::fromMillis(c.millis);
    EXPECT_EQ(t.seconds, c.seconds) << c.millis;
    EXPECT_EQ(t.nanoseconds, c.nanoseconds) << c.millis;
    EXPECT_EQ(t.toMillis(), static_cast<int64_t>(c.millis));
    EXPECT_EQ(Timestamp::fromMillis(static_cast<double>(t.toMillis())), t);
  }
}

TEST(TimestampTest, ToMillisDropsSubMillisecondParts) {
  // 1999999 ns is 1 ms and 999999 ns; the remainder is cut off, not rounded up, which gives 5001
  // and not 5002.
  EXPECT_EQ((Timestamp{5, 1999999}).toMillis(), 5001);
}

TEST(TimestampTest, OrderingKeyIsSixteenDigits) {
  EXPECT_EQ(Timestamp{}.orderingKey(), "0000000000000000");
  EXPECT_EQ(Timestamp::fromMillis(1700000000000).orderingKey(), "0001700000000000");
  // The zero padding makes text order agree with time order; unpadded, "999" would sort after
  // "1000".
  EXPECT_LT(Timestamp::fromMillis(999).orderingKey(), Timestamp::fromMillis(1000).orderingKey());
}

TEST(TimestampTest, NowReadsTheClock) {
  testing::FakeClock clock(1772900000123);
  EXPECT_EQ(Timestamp::now(clock).toMillis(), 1772900000123);
}

TEST(MapTest, SetKeepsThePositionOfAnExistingKey) {
  Map m{{"a", 1}, {"b", 2}};
  // Overwriting replaces the value in place, so "a" stays first, while the new key "c" goes to the
  // end.
  m.set("a", 3);
  m.set("c", 4);
  std::vector<std::string> keys;
  for (const auto& [key, value] : m) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(m.find("a")->asNumber(), 3);
  // The result tells whether the key was there, so erasing it again gives false and leaves the
  // size alone.
  EXPECT_TRUE(m.erase("b"));
  EXPECT_FALSE(m.erase("b"));
  EXPECT_EQ(m.size(), 2u);
}

TEST(MapTest, LongKeysAreOwnedAndCopyLikeShortOnes) {
  const std::string longKey(100, 'k');
  Map original{{"short", 2}};
  // Read after "short" is in the map, so that only the two long keys could change the count.
  size_t internedBefore = MapKey::internedCount();
  original.set(longKey, 1);
  original.set(longKey + "2", 1);
  original.erase(longKey + "2");
  EXPECT_EQ(MapKey::internedCount(), internedBefore);  // data-sized keys stay out of the pool
  Map copy = original;
  Map moved = std::move(original);
  // Written after both the copy and the move, to show that the maps share no storage: the copy now
  // holds 3 and the moved map still holds 1.
  copy.set(longKey, 3);
  EXPECT_EQ(moved.find(longKey)->asNumber(), 1);
  EXPECT_EQ(copy.find(longKey)->asNumber(), 3);
  std::vector<std::string> keys;
  for (const auto& [key, value] : copy) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"short", longKey}));
}

// Within a type the order has its own rules: "Zeta" precedes "alfa" because capitals have lower
// code units, and the first differing element decides between arrays before their length does, so
// {1, 2} precedes {2}.
TEST(CompareValuesTest, RanksOrderAcrossTypes) {
  // Each value sorts strictly before the next.
  std::vector<Value> ascending = {Value(),
                                  Value(false),
                                  Value(true),
                                  Value(-1),
                                  Value(0),
                                  Value(Timestamp::fromMillis(-5)),
                                  Value(Timestamp::fromMillis(0)),
                                  Value(""),
                                  Value("Zeta"),
                                  Value("alfa"),
                                  Value(Array{}),
                                  Value(Array{1}),
                                  Value(Array{1, 2}),
                                  Value(Array{2}),
                                  Value(Map{})};
  for (size_t i = 0; i + 1 < ascending.size(); ++i) {
    EXPECT_LT(compareValues(ascending[i], ascending[i + 1]), 0) << i;
    // The swapped call must give the opposite sign, as a sort needs.
    EXPECT_GT(compareValues(ascending[i + 1], ascending[i]), 0) << i;
  }
}

TEST(CompareValuesTest, AllMapsAndNullsAreEqualForOrdering) {
  // Neither keys nor values of a map take part in the order; valuesEqual is what tells such maps
  // apart.
  EXPECT_EQ(compareValues(Map{{"a", 1}}, Map{{"b", 2}}), 0);
  EXPECT_EQ(compareValues(Value(), Value()), 0);
  EXPECT_EQ(typeRank(Map{}), 7);
}

TEST(CompareValuesTest, TextsOrderByUtf16CodeUnits) {
  // U+1F600 is a surrogate pair (D83D …) in UTF-16, so it sorts before U+FF21, although its
  // code point is higher.
  EXPECT_LT(compareText("\xF0\x9F\x98\x80", "\xEF\xBC\xA1"), 0);
  EXPECT_LT(compareText("a\xC3\xA9", "a\xC3\xAA"), 0);  // é < ê
  EXPECT_LT(compareText("ab", "abc"), 0);
  EXPECT_EQ(compareText("x", "x"), 0);
}

TEST(ValuesEqualTest, Cases) {
  struct Case {
    Value a;
    Value b;
    bool equal;
  };
  // Key order counts in map equality, though number spelling does not: 1 equals 1.0. Time stamps
  // compare by the instant they hold, also inside arrays: 5 ms is the same as 5000000 ns.
  const Case cases[] = {
      {Map{{"a", 1}, {"b", 2}}, Map{{"b", 2}, {"a", 1}}, false},
      {Map{{"a", 1}, {"b", 2}}, Map{{"a", 1}, {"b", 2}}, true},
      {Array{1, 2}, Array{1, 2}, true},
      {Array{1, 2}, Array{2, 1}, false},
      {Value(1), Value(true), false},
      {Value(), Value(), true},
      {Value(1), Value(1.0), true},
      {Value(Timestamp::fromMillis(5)), Value(Timestamp{0, 5000000}), true},
      {Array{Timestamp::fromMillis(7)}, Array{Timestamp{0, 7000000}}, true},
      {Value("a"), Value("b"), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(valuesEqual(c.a, c.b), c.equal) << typeRank(c.a);
    EXPECT_EQ(valuesEqual(c.b, c.a), c.equal) << typeRank(c.a);
  }
}

TEST(FieldTransformTest, ConstructorsNameTheirKinds) {
  EXPECT_EQ(FieldTransform::serverTimestamp().kindName(), "serverTimestamp");
  EXPECT_EQ(FieldTransform::increment(2).kindName(), "increment");
  EXPECT_EQ(FieldTransform::increment(2).number, 2);
  EXPECT_EQ(FieldTransform::deleteField().kindName(), "delete");
  EXPECT_EQ(FieldTransform::arrayUnion({1, 2}).args.size(), 2u);
  EXPECT_EQ(FieldTransform::arrayRemove({1}).kindName(), "arrayRemove");
  // A transform or a time stamp held in a Value must not pass for a map of fields, while an empty
  // map does.
  EXPECT_FALSE(isPlainMap(Value(FieldTransform::deleteField())));
  EXPECT_FALSE(isPlainMap(Value(Timestamp{})));
  EXPECT_TRUE(isPlainMap(Value(Map{})));
}

}  // namespace
}  // namespace quelvo
