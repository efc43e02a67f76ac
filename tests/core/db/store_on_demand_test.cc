// A store that serves collections from the SQLite file on demand, loads others in the
// background and caches the rest until they are listed, against one that holds everything in
// memory: the same random commits on both must give the same changes and failures, and every
// read, query, listing and live subscription the same answer, also across reopening.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "core/base/store_error.h"
#include "core/db/local_db.h"
#include "core/store/json.h"
#include "core/store/memory_backend.h"
#include "core/store/store.h"
#include "core/store/watch.h"
#include "db/db_test_support.h"
#include "testing/fake_clock.h"

namespace quelvo {
namespace {

// The collections the writes go to: "e" and the "x/{id}/e" under "x" are served on demand, "w"
// is loaded in the background, "c" and "x" are read by id until something lists them.
const std::vector<std::string> kCollections = {"c", "e", "w", "x", "x/x1/e", "x/x2/e", "x/x3/e"};
const std::vector<std::string> kIds = {"a", "b", "c", "d", "e", "f", "x1", "x2", "x3", "Z9"};

std::string describeChanges(const std::vector<Change>& changes) {
  std::string out;
  for (const Change& change : changes) {
    out += change.path + " " + (change.before ? encodeDocument(*change.before) : "-") + " " +
           (change.after ? encodeDocument(*change.after) : "-") + "\n";
  }
  return out;
}

std::string describeDocs(const std::vector<ListedDoc>& docs) {
  std::string out;
  for (const ListedDoc& doc : docs) out += doc.path + encodeDocument(*doc.data) + "\n";
  return out;
}

std::string describeFailure(const std::exception& e) {
  if (const auto* store = dynamic_cast<const StoreError*>(&e)) {
    const auto& code = store->code();
    return "StoreError " +
           (std::holds_alternative<int>(code) ? std::to_string(std::get<int>(code))
                                              : std::get<std::string>(code)) +
           " " + e.what();
  }
  return std::string("error ") + e.what();
}

class RandomStoreWork {
 public:
  explicit RandomStoreWork(uint32_t seed) : random_(seed) {}

  size_t below(size_t n) { return random_() % n; }
  bool chance(int percent) { return below(100) < static_cast<size_t>(percent); }
  const std::string& pick(const std::vector<std::string>& items) {
    return items[below(items.size())];
  }
  std::string documentPath() { return pick(kCollections) + "/" + pick(kIds); }

  Value scalar() {
    switch (below(6)) {
      case 0:
        return Value(static_cast<int>(below(5)));
      case 1:
        return Value(pick({"uno", "dos", "tres"}));
      case 2:
        return Value(chance(50));
      case 3:
        return Value();
      case 4:
        return Value(Timestamp::fromMillis(static_cast<double>(1000 * below(4))));
      default:
        return Value(Array{Value(static_cast<int>(below(3))), Value(pick({"uno", "dos"}))});
    }
  }
  Map data() {
    Map out;
    for (const char* field : {"a", "b", "d"}) {
      if (chance(75)) out.set(field, scalar());
    }
    if (chance(40)) out.set("m", Map{{"x", scalar()}});
    if (chance(10)) out.set("a", FieldTransform::increment(1));
    if (chance(10)) out.set("t", FieldTransform::serverTimestamp());
    if (chance(10)) out.set("d", FieldTransform::arrayUnion({Value("uno")}));
    if (chance(5)) out.set("b", FieldTransform::deleteField());
    return out;
  }
  Write write() {
    std::string path = documentPath();
    switch (below(6)) {
      case 0:
        return Write::create(path, data());
      case 1:
        return Write::set(path, data());
      case 2:
        return Write::set(path, data(), /*merge=*/true);
      case 3:
        return Write::updateFields(path, Map{{pick({"a", "m.x", "b"}), scalar()}});
      case 4:
        return Write::remove(path);
      default:
        // Now and then a path that is not a document's.
        return chance(20) ? Write::set(pick(kCollections), data()) : Write::set(path, data());
    }
  }
  QuerySpec query() {
    QuerySpec spec{pick(kCollections)};
    const std::vector<std::string> fields = {"a", "b", "d", "m.x", "t"};
    const std::vector<std::string> ops = {"==", "!=", "<", ">=", "array-contains", "in", "not-in"};
    for (size_t n = below(3); n > 0; --n) {
      const std::string& op = pick(ops);
      Value operand = op == "in" || op == "not-in" ? Value(Array{scalar(), scalar()}) : scalar();
      spec.filters.push_back({pick(fields), op, std::move(operand)});
    }
    for (size_t n = below(3); n > 0; --n) {
      spec.orders.push_back({pick(fields), chance(50) ? Direction::kAsc : Direction::kDesc});
    }
    if (chance(40)) {
      spec.limit = below(4);
      spec.limitToLast = chance(50);
    }
    return spec;
  }

 private:
  std::mt19937 random_;
};

class OnDemandStoreTest : public ::testing::Test {
 protected:
  OnDemandStoreTest() {
    memory.open(memoryRows);
    // Listed once, every collection stays in memory from then on.
    for (const std::string& collection : kCollections) memory.list(collection);
    watch(memory, memoryLog);
    file = LocalDb::open(dir.path());
    reopen();
    memory.runDeferred();
    EXPECT_EQ(memoryLog, subjectLog);
    memoryLog.clear();
    subjectLog.clear();
  }

  // A new store on the same file, with its declarations and subscriptions; what the new
  // subscriptions deliver first is what is there now, so only what follows is compared.
  void reopen(bool watched = true) {
    for (WatchEnd& end : subjectEnds) end();
    subjectEnds.clear();
    subject = std::make_unique<Store>(clock);
    subject->serveOnDemand("e");
    subject->serveOnDemand("x/*/e");
    // "p" is indexed in memory only; a day in "b" is looked up in the file while "w" loads.
    subject->addEqualityIndex("w", "p");
    subject->addEqualityIndex("w", "b", Store::WhileLoading::kLookUp);
    // The words in "k" are looked up in the file too, as the patient search's are.
    subject->addContainsLookup("w", "k");
    subject->open(*file);
    subject->loadInBackground("w");
    if (!watched) return;
    subjectEnds = watch(*subject, subjectLog);
    subject->runDeferred();
  }

  // Subscriptions to documents and queries of the served-on-demand and background-loaded
  // collections, recording every delivery in `log`.
  static std::vector<WatchEnd> watch(Store& store, std::vector<std::string>& log) {
    std::vector<WatchEnd> ends;
    for (std::string path : {"e/a", "x/x1/e/b", "w/c", "c/d"}) {
      ends.push_back(watchDocument(store, path, [&log, path](const DocSnapshot& s) {
        log.push_back(path + " " + (s.exists() ? encodeDocument(*s.data) : "missing"));
      }));
    }
    const QuerySpec queries[] = {QuerySpec{"e", {{"a", ">=", 1}}, {{"a", Direction::kDesc}}},
                                 QuerySpec{"x/x2/e"}};
    for (const QuerySpec& spec : queries) {
      ends.push_back(watchQuery(store, spec, [&log, name = spec.collection](const QueryResult& r) {
        std::string text = "query " + name;
        for (const DocSnapshot& s : r.docs) text += " " + s.path + encodeDocument(*s.data);
        log.push_back(text);
      }));
    }
    return ends;
  }

  std::string commitOn(Store& store, const std::vector<Write>& writes) {
    try {
      return describeChanges(store.commit(writes));
    } catch (const std::exception& e) {
      return describeFailure(e);
    }
  }
  template <typename Read>
  std::string readOn(Read read) {
    try {
      return read();
    } catch (const std::exception& e) {
      return describeFailure(e);
    }
  }

  testing::FakeClock clock;
  testing::TempDir dir;
  MemoryBackend memoryRows;
  Store memory{clock};
  std::unique_ptr<LocalDb> file;
  std::unique_ptr<Store> subject;
  std::vector<WatchEnd> subjectEnds;
  std::vector<std::string> memoryLog;
  std::vector<std::string> subjectLog;
};

TEST_F(OnDemandStoreTest, AnswersAsTheStoreThatHoldsEverythingInMemory) {
  RandomStoreWork work(11);
  // Enough of "w" that a background load of it takes several parts.
  std::vector<Write> many;
  for (int i = 0; i < 150; ++i) many.push_back(Write::set("w/m" + std::to_string(i), work.data()));
  ASSERT_EQ(commitOn(*subject, many), commitOn(memory, many));
  memoryLog.clear();
  subjectLog.clear();
  reopen();
  subjectLog.clear();
  int queriesWithResults = 0;
  size_t deliveries = 0;
  for (int step = 0; step < 1500; ++step) {
    std::vector<Write> writes;
    for (size_t n = 1 + work.below(3); n > 0; --n) writes.push_back(work.write());
    clock.advance(1000);
    ASSERT_EQ(commitOn(*subject, writes), commitOn(memory, writes)) << "step " << step;
    memory.runDeferred();
    subject->runDeferred();
    if (work.chance(30)) subject->loadSome(std::chrono::microseconds(work.below(50)));

    const std::string path = work.documentPath();
    auto getText = [&](Store& store) {
      return readOn([&] {
        DocumentPtr document = store.get(path);
        return document ? encodeDocument(*document) : std::string("missing");
      });
    };
    ASSERT_EQ(getText(*subject), getText(memory)) << "step " << step << " get " << path;

    if (step % 7 == 0) {
      const QuerySpec spec = work.query();
      const std::string expected = readOn([&] { return describeDocs(memory.query(spec)); });
      ASSERT_EQ(readOn([&] { return describeDocs(subject->query(spec)); }), expected)
          << "step " << step << " query of " << spec.collection;
      queriesWithResults += expected.empty() ? 0 : 1;
    }
    if (step % 50 == 40) {
      for (const std::string& collection : kCollections) {
        ASSERT_EQ(describeDocs(subject->list(collection)), describeDocs(memory.list(collection)))
            << "step " << step << " list " << collection;
      }
      std::vector<std::string> expected = memoryRows.pathsUnder("x/");
      std::vector<std::string> found = subject->allUnder("x");
      std::sort(expected.begin(), expected.end());
      std::sort(found.begin(), found.end());
      ASSERT_EQ(found, expected);
    }
    if (step % 100 == 99) {
      ASSERT_EQ(subjectLog, memoryLog) << "step " << step;
      deliveries += memoryLog.size();
      memoryLog.clear();
      subjectLog.clear();
      reopen();
      subjectLog.clear();
    }
  }
  EXPECT_GT(queriesWithResults, 20);
  EXPECT_GT(deliveries, 100u);
}

TEST_F(OnDemandStoreTest, OnDemandCollectionsAreNeverHeldAndOthersLoadInTheBackground) {
  std::vector<Write> writes;
  for (int i = 0; i < 200; ++i) {
    writes.push_back(Write::set("w/" + std::to_string(1000 + i), Map{{"b", "uno"}, {"n", i}}));
    writes.push_back(Write::set("e/" + std::to_string(1000 + i), Map{{"n", i}}));
  }
  subject->commit(writes);
  reopen(/*watched=*/false);
  EXPECT_TRUE(subject->hasBackgroundLoad());
  // A tiny budget reads a part; the rest waits for the next idle moment.
  EXPECT_TRUE(subject->loadSome(std::chrono::microseconds(1)));
  while (subject->loadSome(std::chrono::milliseconds(5))) {
  }
  EXPECT_EQ(subject->list("w").size(), 200u);
  // A document of "e" read twice is two readings of the file: nothing of it stays in memory.
  EXPECT_NE(subject->get("e/1005"), subject->get("e/1005"));
  EXPECT_EQ(subject->get("w/1005"), subject->get("w/1005"));
}

TEST_F(OnDemandStoreTest, AWriteDuringABackgroundLoadFinishesItFirst) {
  std::vector<Write> writes;
  for (int i = 0; i < 300; ++i) {
    writes.push_back(Write::set("w/" + std::to_string(1000 + i), Map{{"b", "uno"}}));
  }
  subject->commit(writes);
  reopen(/*watched=*/false);
  subject->loadSome(std::chrono::microseconds(1));
  ASSERT_TRUE(subject->hasBackgroundLoad());
  subject->commit({Write::remove("w/1000"), Write::set("w/0999", Map{{"b", "dos"}})});
  EXPECT_FALSE(subject->hasBackgroundLoad());
  const std::vector<ListedDoc> listed = subject->list("w");
  ASSERT_EQ(listed.size(), 300u);
  EXPECT_EQ(listed.front().id, "1001");
  EXPECT_EQ(listed.back().id, "0999");
  EXPECT_EQ(subject->query(QuerySpec{"w", {{"b", "==", "dos"}}}).size(), 1u);
}

// The search words of two names, as a patient's are kept: every prefix from two letters on.
Array wordsOf(std::string_view first, std::string_view last) {
  Array words;
  for (std::string_view name : {first, last}) {
    for (size_t n = 2; n <= name.size(); ++n) words.emplace_back(std::string(name.substr(0, n)));
  }
  return words;
}

// A history in "w": documents with a day in "b", a professional in "p", a start in "s" and a
// patient's search words in "k", ids in no order of day, most of them long ago.
std::vector<Write> history() {
  constexpr std::string_view kNames[] = {"ana", "andrea", "pedro", "paula", "perez", "sosa"};
  std::vector<Write> writes;
  std::mt19937 random(5);
  for (int i = 0; i < 600; ++i) {
    // A fifth go to the days the queries ask for, the rest anywhere in the 400 days.
    constexpr int kAskedDays[] = {399, 398, 34, 20};
    const int day = i % 5 == 0 ? kAskedDays[i / 5 % 4] : static_cast<int>(random() % 400);
    writes.push_back(Write::set("w/" + std::to_string(random() % 1000000) + "k" + std::to_string(i),
                                Map{{"b", "d" + std::to_string(day)},
                                    {"p", "p" + std::to_string(random() % 3)},
                                    {"s", static_cast<int>(random() % 20)},
                                    {"k", wordsOf(kNames[random() % 6], kNames[random() % 6])}}));
  }
  return writes;
}

// Today's and the neighbouring days' queries, one a year back, searches by a whole word and by
// a word's start, and one the lookups cannot answer.
const std::vector<QuerySpec> kDayQueries = {
    QuerySpec{"w", {{"b", "==", "d399"}}, {{"s", Direction::kAsc}}},
    QuerySpec{"w", {{"b", "==", "d398"}, {"p", "==", "p1"}}, {{"s", Direction::kAsc}}},
    QuerySpec{"w", {{"p", "==", "p2"}, {"b", "==", "d34"}}, {{"s", Direction::kDesc}}, 2},
    QuerySpec{"w", {{"b", "==", "d20"}, {"s", ">=", 10}}},
    QuerySpec{"w", {{"b", "==", "nunca"}}},
    QuerySpec{"w", {{"k", "array-contains", "andrea"}}},
    QuerySpec{"w", {{"k", "array-contains", "pe"}, {"p", "==", "p1"}}, {{"s", Direction::kAsc}}},
    QuerySpec{"w", {{"k", "array-contains", "sos"}}, {}, 5},
    QuerySpec{"w", {{"k", "array-contains", "an"}, {"b", "==", "d399"}}},
    QuerySpec{"w", {{"k", "array-contains", "zz"}}},
    QuerySpec{"w", {{"b", "in", Array{"d1", "d2"}}}},
};

std::vector<std::string> describeQueries(Store& store) {
  std::vector<std::string> out;
  for (const QuerySpec& spec : kDayQueries) out.push_back(describeDocs(store.query(spec)));
  return out;
}

TEST_F(OnDemandStoreTest, ADayIsAnsweredDuringTheLoadAsTheWholeCollectionAnswersIt) {
  ASSERT_EQ(commitOn(*subject, history()), commitOn(memory, history()));
  reopen(/*watched=*/false);
  subject->loadSome(std::chrono::microseconds(1));
  const std::vector<std::string> expected = describeQueries(memory);
  for (size_t i : {0, 2, 5, 6, 7, 8}) EXPECT_FALSE(expected[i].empty()) << i;
  // An "==" on the indexed field and a word of "k" are answered without finishing the load; the
  // "in" finishes it.
  std::vector<std::string> during;
  for (size_t i = 0; i + 1 < kDayQueries.size(); ++i) {
    during.push_back(describeDocs(subject->query(kDayQueries[i])));
  }
  EXPECT_TRUE(subject->hasBackgroundLoad());
  during.push_back(describeDocs(subject->query(kDayQueries.back())));
  EXPECT_FALSE(subject->hasBackgroundLoad());
  EXPECT_EQ(during, expected);
  EXPECT_EQ(describeQueries(*subject), expected);
}

TEST_F(OnDemandStoreTest, AWriteDuringTheLoadIsSeenByTheQueriesOfItsDay) {
  ASSERT_EQ(commitOn(*subject, history()), commitOn(memory, history()));
  reopen();
  memoryLog.clear();
  subjectLog.clear();
  subject->loadSome(std::chrono::microseconds(1));
  ASSERT_TRUE(subject->hasBackgroundLoad());
  const std::string moved = subject->query(kDayQueries[3]).front().path;
  // A patient who changes name, one registered and one deleted, found by the search first.
  const std::string renamed = subject->query(kDayQueries[5]).front().path;
  const std::vector<Write> writes = {
      Write::create("w/000nuevo",
                    Map{{"b", "d399"}, {"p", "p1"}, {"s", 3}, {"k", wordsOf("andrea", "zzz")}}),
      Write::updateFields(moved, Map{{"b", "d398"}, {"p", "p1"}}),
      Write::updateFields(renamed, Map{{"k", wordsOf("sosa", "pedro")}}),
      Write::remove(subject->query(kDayQueries[7]).back().path),
      Write::remove(subject->query(kDayQueries[0]).back().path)};
  ASSERT_EQ(commitOn(*subject, writes), commitOn(memory, writes));
  EXPECT_EQ(describeQueries(*subject), describeQueries(memory));
  memory.runDeferred();
  subject->runDeferred();
  EXPECT_EQ(subjectLog, memoryLog);
}

// Once loaded, documents are kept as their stored text until first read; a search by a text
// reads only those that may hold it, whatever way the file wrote the text.
TEST_F(OnDemandStoreTest, AStoredTextIsFoundHoweverTheFileEscapesIt) {
  file->commit(
      {Op{"w/a", R"({"k":["sosa"],"m":"d1"})"}, Op{"w/b", R"({"k":["so\u0073a"],"m":"d\u0031"})"},
       Op{"w/c", R"({"k":["sosas"],"m":"d10"})"}, Op{"w/d", R"({"x":"sosa","m":{"d1":"d1"}})"},
       Op{"w/e", R"({"k":["a\"sosa\""],"m":"\"d1\""})"}});
  reopen(/*watched=*/false);
  while (subject->loadSome(std::chrono::milliseconds(5))) {
  }
  const struct {
    QuerySpec spec;
    std::string ids;
  } cases[] = {
      {QuerySpec{"w", {{"k", "array-contains", "sosa"}}}, "a b "},
      {QuerySpec{"w", {{"m", "==", "d1"}}}, "a b "},
      {QuerySpec{"w", {{"m.d1", "==", "d1"}}}, "d "},
      {QuerySpec{"w", {{"k", "array-contains", "a\"sosa\""}}}, "e "},
  };
  for (const auto& c : cases) {
    std::string ids;
    for (const ListedDoc& doc : subject->query(c.spec)) ids += doc.id + " ";
    EXPECT_EQ(ids, c.ids) << c.spec.filters.front().field;
  }
}

}  // namespace
}  // namespace quelvo
