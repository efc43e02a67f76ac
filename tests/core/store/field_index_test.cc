/*
 * Checks FieldIndex by itself, the choice between several indexes, and a store with indexes
 * against one without. An index groups document ids by the text found in one field and is kept
 * current through update(id, before, after), where null stands for a document that does not exist
 * on that side. The store tests send the same writes to both stores and require identical answers,
 * because an index may change how a query is answered but not its result.
 */
#include "core/store/field_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "core/store/json.h"
#include "store/store_fixture.h"

namespace quelvo {
namespace {

// The tests do not depend on the order in which a group yields its ids, so they compare sorted
// copies.
std::vector<std::string> sorted(const FieldIndex::Ids& ids) {
  std::vector<std::string> out(ids.begin(), ids.end());
  std::sort(out.begin(), out.end());
  return out;
}

TEST(FieldIndexTest, GroupsIdsByTheTextOfTheFieldAndFollowsChanges) {
  FieldIndex index("localDate");
  const Map monday{{"localDate", "2026-03-02"}};
  const Map tuesday{{"localDate", "2026-03-03"}};
  // A null "before" adds a new document.
  index.update("a", nullptr, &monday);
  index.update("b", nullptr, &monday);
  index.update("c", nullptr, &tuesday);
  EXPECT_EQ(sorted(index.idsWith("2026-03-02")), (std::vector<std::string>{"a", "b"}));
  // The old version tells the index which group the id must leave, so it has to match what was
  // indexed before. Here "b" moves to Tuesday and, with a null "after", "a" is removed, which
  // leaves Monday empty.
  index.update("b", &monday, &tuesday);
  index.update("a", &monday, nullptr);
  EXPECT_TRUE(index.idsWith("2026-03-02").empty());
  EXPECT_EQ(sorted(index.idsWith("2026-03-03")), (std::vector<std::string>{"b", "c"}));
}

TEST(FieldIndexTest, FieldsThatAreNotTextsAreInNoGroup) {
  // The name is a path: field "b" inside the map "a". A "b" at the top level does not count, and
  // the number 1 is not filed under the text "1".
  FieldIndex index("a.b");
  const Map nested{{"a", Map{{"b", "x"}}}};
  const Map number{{"a", Map{{"b", 1}}}};
  const Map missing{{"b", "x"}};
  index.update("nested", nullptr, &nested);
  index.update("number", nullptr, &number);
  index.update("missing", nullptr, &missing);
  EXPECT_EQ(sorted(index.idsWith("x")), std::vector<std::string>{"nested"});
  EXPECT_TRUE(index.idsWith("1").empty());
  // Going from a text to a number takes the id out of its old group and puts it in no other.
  index.update("nested", &nested, &number);
  EXPECT_TRUE(index.idsWith("x").empty());
}

TEST(FieldIndexTest, NarrowestGroupUsesOnlyTextEqualities) {
  std::vector<FieldIndex> indexes;
  indexes.emplace_back("day");
  indexes.emplace_back("who");
  const Map first{{"day", "d1"}, {"who", "p1"}};
  const Map second{{"day", "d1"}, {"who", "p2"}};
  indexes[0].update("1", nullptr, &first);
  indexes[0].update("2", nullptr, &second);
  indexes[1].update("1", nullptr, &first);
  indexes[1].update("2", nullptr, &second);

  // Both documents have day "d1" but only "2" has who "p2", so the group of one id wins over the
  // group of two.
  QuerySpec spec{"c", {{"day", "==", "d1"}, {"who", "==", "p2"}}};
  const FieldIndex::Ids* group = narrowestGroup(indexes, spec);
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(sorted(*group), std::vector<std::string>{"2"});
  // Null means that no index applies: here a range comparison, then an equality with a number,
  // then a field without an index.
  EXPECT_EQ(narrowestGroup(indexes, QuerySpec{"c", {{"day", ">=", "d1"}}}), nullptr);
  EXPECT_EQ(narrowestGroup(indexes, QuerySpec{"c", {{"day", "==", 1}}}), nullptr);
  EXPECT_EQ(narrowestGroup(indexes, QuerySpec{"c", {{"other", "==", "d1"}}}), nullptr);
  const FieldIndex::Ids* none = narrowestGroup(indexes, QuerySpec{"c", {{"day", "==", "d9"}}});
  // An empty group is a different answer from null: the field is indexed and no document holds
  // that text.
  ASSERT_NE(none, nullptr);
  EXPECT_TRUE(none->empty());
}

// A store with the index and one without answer every query alike, in the same order, while
// documents come, change and go.
class IndexedStoreTest : public testing::StoreFixture {
 protected:
  IndexedStoreTest() {
    indexed.addEqualityIndex("c", "day");
    indexed.addEqualityIndex("c", "who");
    indexed.open(indexedBackend);
  }

  void commitBoth(const std::vector<Write>& writes) {
    store.commit(writes);
    indexed.commit(writes);
  }
  // Joins path and content in result order, so equal texts mean the same documents, the same data
  // and the same order.
  static std::string text(const std::vector<ListedDoc>& docs) {
    std::string out;
    for (const ListedDoc& doc : docs) out += doc.path + encodeDocument(*doc.data) + "\n";
    return out;
  }

  // Declared before the store that opens it, so it is destroyed after that store.
  MemoryBackend indexedBackend;
  Store indexed{clock};
};

TEST_F(IndexedStoreTest, QueriesAnswerAsAFullScanDoes) {
  // The fixed seed repeats the same sequence on every run, so a failure can be reproduced.
  std::mt19937 random(7);
  // Numbers, null and a boolean are mixed in so that rewritten documents move into and out of the
  // text groups.
  const std::vector<Value> days = {"d1", "d2", "d3", 3, Value()};
  const std::vector<Value> who = {"p1", "p2", true};
  for (int step = 0; step < 600; ++step) {
    // With 600 steps over 80 paths, many writes must land on a path used before, which exercises
    // replacement and removal as well as insertion.
    const std::string path = "c/" + std::to_string(random() % 80);
    if (random() % 5 == 0) {
      commitBoth({Write::remove(path)});
      continue;
    }
    Map document{{"n", static_cast<int>(random() % 10)}};
    // About one document in six has no "day" at all.
    if (random() % 6 != 0) document.set("day", days[random() % days.size()]);
    document.set("who", who[random() % who.size()]);
    commitBoth({Write::set(path, std::move(document))});
  }
  commitBoth({Write::set("c/x/sub/1", Map{{"day", "d1"}})});  // another collection

  const std::vector<QuerySpec> queries = {
      {"c", {{"day", "==", "d1"}}},
      {"c", {{"day", "==", "d2"}, {"who", "==", "p1"}}},
      {"c", {{"day", "==", "d3"}}, {{"n", Direction::kDesc}}, 4},
      {"c", {{"day", "==", "d1"}}, {{"n", Direction::kAsc}}, 3, true},
      {"c", {{"day", "==", "nunca"}}},
      {"c", {{"day", "==", 3}}},
      {"c", {{"who", "==", "p2"}, {"n", ">", 4}}},
      {"c", {{"day", "!=", "d1"}}},
  };
  for (size_t i = 0; i < queries.size(); ++i) {
    SCOPED_TRACE("query " + std::to_string(i));
    EXPECT_EQ(text(indexed.query(queries[i])), text(store.query(queries[i])));
  }
  // Two empty answers would also be equal, so this makes sure that the first query really finds
  // something.
  EXPECT_FALSE(store.query(queries[0]).empty());
}

TEST_F(IndexedStoreTest, AnIndexDeclaredAfterOpeningCoversWhatIsAlreadyThere) {
  commitBoth({Write::set("c/1", Map{{"day", "d1"}, {"n", 1}}),
              Write::set("c/2", Map{{"day", "d2"}, {"n", 2}})});
  // Opens a second store on data already written and only then declares its indexes, so they must
  // be built from existing documents. The path "n.x" leads into a number and must simply index
  // nothing.
  Store later{clock};
  later.open(indexedBackend);
  later.addEqualityIndex("c", "n.x");
  later.addEqualityIndex("c", "day");
  const QuerySpec spec{"c", {{"day", "==", "d2"}}};
  EXPECT_EQ(text(later.query(spec)), text(store.query(spec)));
  EXPECT_EQ(later.query(spec).size(), 1u);
}

}  // namespace
}  // namespace quelvo
