/*
 * Covers queries from three sides: matchesFilter on a single document, store.query over a
 * committed collection, and decodeQuerySpec, which turns the JSON form of a query into a
 * QuerySpec. The store tests compare ids alone, because the points at stake are which documents
 * are picked and in what order. Malformed query JSON must end in an invalid-argument StoreError.
 */
#include "core/store/query.h"

#include <gtest/gtest.h>

#include "core/base/store_error.h"
#include "store/store_fixture.h"

namespace quelvo {
namespace {

TEST(MatchesFilterTest, Operators) {
  // "n" and "s" hold 7 as a number and as text, so a comparison that converted between types would
  // show up.
  Map doc{{"n", 7},
          {"s", "7"},
          {"nul", Value()},
          {"arr", Array{"b", "a"}},
          {"t", Timestamp::fromMillis(10)},
          {"m", Map{{"k", 2}}}};
  struct Case {
    const char* field;
    const char* op;
    Value operand;
    bool match;
  };
  // Negative operators need a value to be present: "!=" and "not-in" are false for a missing field
  // and for null alike. A dotted field such as "m.k" reaches into a nested map, and "==" on a map
  // compares its content.
  const Case cases[] = {
      {"n", "==", 7, true},
      {"n", "==", "7", false},
      {"missing", "!=", 1, false},  // absent never matches
      {"nul", "!=", 1, false},      // null never matches "!="
      {"n", "!=", 8, true},
      {"s", ">", 5, false},  // range ops stay within the operand's type
      {"n", ">", 5, true},
      {"n", ">=", 7, true},
      {"n", "<", 7, false},
      {"n", "<=", 7, true},
      {"s", "<", "8", true},
      {"t", ">", Timestamp::fromMillis(9), true},
      {"t", ">", 9, false},
      {"arr", "array-contains", "a", true},
      {"arr", "array-contains", "c", false},
      {"arr", "array-contains-any", Array{"a"}, true},
      {"arr", "array-contains-any", Array{"x", "y"}, false},
      {"n", "in", Array{1, 7}, true},
      {"n", "in", Array{1, 2}, false},
      {"n", "not-in", Array{1, 2}, true},
      {"n", "not-in", Array{7}, false},
      {"nul", "not-in", Array{1}, false},
      {"missing", "not-in", Array{1}, false},
      {"m", "==", Map{{"k", 2}}, true},
      {"m.k", "==", 2, true},
      {"n", "like", 7, false},  // unknown operators never match
  };
  for (const Case& c : cases) {
    EXPECT_EQ(matchesFilter(doc, Filter{c.field, c.op, c.operand}), c.match)
        << c.field << " " << c.op;
  }
}

class QueryTest : public testing::StoreFixture {
 protected:
  std::vector<std::string> ids(const QuerySpec& spec) {
    std::vector<std::string> out;
    for (const ListedDoc& doc : store.query(spec)) out.push_back(doc.id);
    return out;
  }
};

TEST_F(QueryTest, OrdersDropMissingFieldsAndTiesGoById) {
  // "e" lacks the field, "f" holds null in it, and c/sub/x/y lies in the collection c/sub/x, so it
  // must not appear among the documents of "c".
  commit({Write::set("c/d", {{"n", 2}}), Write::set("c/b", {{"n", 1}}),
          Write::set("c/a", {{"n", 2}}), Write::set("c/e", {}), Write::set("c/f", {{"n", Value()}}),
          Write::set("c/sub/x/y", {{"n", 0}})});
  EXPECT_EQ(ids({"c"}), (std::vector<std::string>{"a", "b", "d", "e", "f"}));  // id order
  // Ordering by "n" drops "e" but keeps "f", since null is a value and sorts before numbers. "a"
  // and "d" both hold 2 and go by id.
  EXPECT_EQ(ids({"c", {}, {{"n"}}}), (std::vector<std::string>{"f", "b", "a", "d"}));
  // Descending order reverses the values but not the tie: "a" still comes before "d".
  EXPECT_EQ(ids({"c", {}, {{"n", Direction::kDesc}}}),
            (std::vector<std::string>{"a", "d", "b", "f"}));
  EXPECT_EQ(ids({"c", {{"n", "==", 2}}}), (std::vector<std::string>{"a", "d"}));
}

TEST_F(QueryTest, SecondOrderBreaksTiesOfTheFirst) {
  commit({Write::set("c/1", {{"day", "x"}, {"t", 3}}), Write::set("c/2", {{"day", "x"}, {"t", 1}}),
          Write::set("c/3", {{"day", "w"}, {"t", 9}})});
  // Day "w" puts 3 first. Documents 1 and 2 share day "x", so the second order decides,
  // descending: t 3 before t 1.
  EXPECT_EQ(ids({"c", {}, {{"day"}, {"t", Direction::kDesc}}}),
            (std::vector<std::string>{"3", "1", "2"}));
}

TEST_F(QueryTest, LimitFromEitherEnd) {
  std::vector<Write> writes;
  for (int i = 0; i < 12; ++i) {
    // Gives the ids "a" to "l" for n from 0 to 11, so id order and n order agree.
    writes.push_back(Write::set("c/" + std::string(1, static_cast<char>('a' + i)), {{"n", i}}));
  }
  commit(writes);
  QuerySpec spec{"c", {}, {{"n"}}, 8};
  std::vector<std::string> first = ids(spec);
  ASSERT_EQ(first.size(), 8u);
  EXPECT_EQ(first.front(), "a");
  EXPECT_EQ(first.back(), "h");
  // Takes the eight documents at the end, n 4 to 11, and still lists them in ascending order: "e"
  // first, "l" last.
  spec.limitToLast = true;
  std::vector<std::string> last = ids(spec);
  ASSERT_EQ(last.size(), 8u);
  EXPECT_EQ(last.front(), "e");
  EXPECT_EQ(last.back(), "l");
  // A limit of zero is a real limit and gives nothing; it does not mean unlimited.
  EXPECT_TRUE(ids({"c", {}, {}, 0}).empty());
}

TEST(QuerySpecWireTest, DecodesTheWireForm) {
  QuerySpec spec = decodeQuerySpec(decodeValue(
      R"({"collection":"/orgs/local/appointments/","filters":[{"field":"localDate","op":"==",)"
      R"("value":"2026-03-07"}],"orders":[{"field":"startsAt","dir":"desc"},{"field":"id"}],)"
      R"("limit":5,"limitToLast":true})"));
  // Slashes at both ends of the collection path are stripped. The second order names no direction
  // and so becomes ascending.
  EXPECT_EQ(spec.collection, "orgs/local/appointments");
  ASSERT_EQ(spec.filters.size(), 1u);
  EXPECT_EQ(spec.filters[0].value.asString(), "2026-03-07");
  EXPECT_EQ(spec.orders[0].dir, Direction::kDesc);
  EXPECT_EQ(spec.orders[1].dir, Direction::kAsc);
  EXPECT_EQ(spec.limit, 5u);
  EXPECT_TRUE(spec.limitToLast);
}

TEST(QuerySpecWireTest, RefusesOtherShapes) {
  // Among the refused shapes are a path with two segments, which names a document, an unknown key
  // such as "where", a filter without its value, and limits that are negative or fractional.
  // Nothing is skipped silently or rounded.
  for (const char* bad : {
           R"([])",
           R"({})",
           R"({"collection":"orgs/local"})",
           R"({"collection":"c","where":[]})",
           R"({"collection":"c","filters":{}})",
           R"({"collection":"c","filters":[{"field":"a","op":"=="}]})",
           R"({"collection":"c","filters":[{"field":1,"op":"==","value":1}]})",
           R"({"collection":"c","orders":[{"field":"a","dir":"up"}]})",
           R"({"collection":"c","limit":-1})",
           R"({"collection":"c","limit":1.5})",
           R"({"collection":"c","limitToLast":"yes"})",
       }) {
    try {
      decodeQuerySpec(decodeValue(bad));
      ADD_FAILURE() << "accepted " << bad;
    } catch (const StoreError& e) {
      EXPECT_TRUE(e.hasCode("invalid-argument")) << bad;
    }
  }
}

}  // namespace
}  // namespace quelvo
