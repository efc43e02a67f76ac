/*
 * Exercises the store against an in-memory backend. A commit resolves its writes in order, sends
 * the backend one operation per path, and after success updates memory and tells the listeners;
 * when the backend fails, neither happens. Work runs in sections that cannot nest, with a queue
 * for whatever must wait. The last tests put a second store on the same backend, to check queries
 * during a background load and rows committed by another computer.
 */
#include "core/store/store.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/base/store_error.h"
#include "store/store_fixture.h"

namespace quelvo {
namespace {

using testing::StoreFixture;
using Kind = FieldTransform::Kind;

class StoreTest : public StoreFixture {};

TEST_F(StoreTest, PreconditionsFailWithTheirCodeAndWriteNothing) {
  commit({Write::set("c/exists", {{"a", 1}})});
  struct Case {
    Write write;
    const char* failure;
  };
  // The failure text starts with the error code: 6 for creating what exists, 5 for updating what
  // does not, a word for a bad path. A document path needs an even number of segments, none of
  // them empty, so "orgs/local/members" and "a//b" are refused.
  const Case cases[] = {
      {Write::create("c/exists", {}), "6 El documento ya existe: c/exists"},
      {Write::update("c/missing", {}), "5 No existe el documento a actualizar: c/missing"},
      {Write::set("orgs/local/members", {}),
       "invalid-argument Ruta de documento inválida: orgs/local/members"},
      {Write::remove("a//b"), "invalid-argument Ruta de documento inválida: a//b"},
      {Write::set("", {}), "invalid-argument Ruta de documento inválida: "},
  };
  for (const Case& c : cases) {
    // A good write first: it must not land either.
    EXPECT_EQ(failure({Write::set("c/other", {{"x", 1}}), c.write}), c.failure);
  }
  EXPECT_EQ(json("c/other"), "missing");
  // The one commit is the setup. Lists that fail their checks do not reach the backend at all.
  EXPECT_EQ(backend.commitCount(), 1);
}

TEST_F(StoreTest, OneListSeesItsEarlierWritesAndSendsOneOpPerPath) {
  commit({Write::set("c/a", {{"v", 1}})});
  // Writes see the result of those before them: the create of c/a passes because the remove comes
  // first, and c/b can be updated because it has just been created. Four writes on two paths
  // become two operations, in order of first mention.
  std::vector<Change> changes = commit({
      Write::remove("c/a"),
      Write::create("c/a", {{"v", 2}}),
      Write::create("c/b", {{"v", 1}}),
      Write::updateFields("c/b", {{"w", 2}}),
  });
  EXPECT_EQ(json("c/a"), R"({"v":2})");
  EXPECT_EQ(json("c/b"), R"({"v":1,"w":2})");
  ASSERT_EQ(backend.lastOps().size(), 2u);
  EXPECT_EQ(backend.lastOps()[0].path, "c/a");
  EXPECT_EQ(*backend.lastOps()[1].data, R"({"v":1,"w":2})");
  ASSERT_EQ(changes.size(), 2u);
  // "before" is the state ahead of the whole list, not ahead of the last write, so the remove in
  // between does not show.
  EXPECT_EQ(encodeDocument(*changes[0].before), R"({"v":1})");
  EXPECT_EQ(changes[1].before, nullptr);
}

TEST_F(StoreTest, LongListsStillSendOneOpPerPath) {
  std::vector<Write> writes;
  for (int i = 0; i < 40; ++i) writes.push_back(Write::create("c/" + std::to_string(i), {}));
  // Updates the 20 even ids again, making 60 writes on 40 paths. The list is long so that finding
  // a path's earlier write is tested beyond a handful of entries.
  for (int i = 0; i < 40; i += 2) {
    writes.push_back(Write::updateFields("c/" + std::to_string(i), {{"n", i}}));
  }
  writes.push_back(Write::create("c/0", {}));  // sees the earlier create: fails
  EXPECT_EQ(failure(writes), "6 El documento ya existe: c/0");
  // The failed attempt stored nothing, so the same creates can be sent again without the last one.
  writes.pop_back();
  commit(writes);
  EXPECT_EQ(backend.lastOps().size(), 40u);
  EXPECT_EQ(json("c/38"), R"({"n":38})");
  EXPECT_EQ(json("c/39"), "{}");
}

TEST_F(StoreTest, UpdateWalksThroughScalarsAndReplacesMaps) {
  commit({Write::set("c/d", {{"a", 5}, {"m", Map{{"x", 1}, {"y", 2}}}})});
  // update takes the field path as separate segments. "a" holds the number 5, which cannot contain
  // "b", so it is replaced by a map.
  commit({Write::update("c/d", {{{"a", "b"}, Value(1)}})});
  EXPECT_EQ(json("c/d"), R"({"a":{"b":1},"m":{"x":1,"y":2}})");
  // A plain update sets the whole field, so "y" disappears; merging into nested maps is what set
  // with merge does.
  commit({Write::updateFields("c/d", {{"m", Map{{"x", 9}}}})});
  EXPECT_EQ(json("c/d"), R"({"a":{"b":1},"m":{"x":9}})");
  // updateFields reads dots in a key as steps into maps. Deleting the last key leaves an empty map
  // behind, and deleting a key that is not there does nothing.
  commit({Write::updateFields(
      "c/d", {{"a.b", FieldTransform::deleteField()}, {"a.zz", FieldTransform::deleteField()}})});
  EXPECT_EQ(json("c/d"), R"({"a":{},"m":{"x":9}})");
}

TEST_F(StoreTest, MergeKeepsOtherNestedKeysAndEmptyMapsChangeNothing) {
  commit({Write::set("c/d", {{"m", Map{{"x", 1}, {"y", 2}}}, {"list", Array{1, 2}}})});
  // Merging goes into maps key by key but takes arrays whole: "y" survives while [1,2] becomes
  // [3].
  commit({Write::set("c/d", {{"m", Map{{"x", 9}}}, {"list", Array{3}}}, true)});
  EXPECT_EQ(json("c/d"), R"({"m":{"x":9,"y":2},"list":[3]})");
  commit({Write::set("c/d", {{"m", Map{}}}, true)});
  EXPECT_EQ(json("c/d"), R"({"m":{"x":9,"y":2},"list":[3]})");
  // "list" is an array here, so a map merged onto it replaces it. The delete inside that map then
  // has nothing to remove and leaves {}.
  commit({Write::set("c/d",
                     {{"list", Map{{"k", FieldTransform::deleteField()}}},
                      {"m", Map{{"y", FieldTransform::deleteField()}}}},
                     true)});
  EXPECT_EQ(json("c/d"), R"({"m":{"x":9},"list":{}})");
  // Merge onto a missing document is a plain set, transforms resolved.
  commit({Write::set("c/new",
                     {{"n", FieldTransform::increment(2)}, {"gone", FieldTransform::deleteField()}},
                     true)});
  EXPECT_EQ(json("c/new"), R"({"n":2})");
}

TEST_F(StoreTest, TransformsOnMissingAndWrongTypedFields) {
  commit({Write::set("c/d", {{"text", "7"}, {"num", 4}, {"arr", Array{1, "a"}}})});
  struct Case {
    const char* field;
    FieldTransform transform;
    const char* after;
  };
  // A value of the wrong type counts as absent: the text "7" plus 1 gives 1, not 8, and an array
  // operation on it starts from an empty array. arrayUnion also drops repeats within its own
  // operand, so {1, 1} adds a single 1.
  const Case cases[] = {
      {"missing", FieldTransform::increment(1), "1"},
      {"text", FieldTransform::increment(1), "1"},
      {"num", FieldTransform::increment(-1.5), "2.5"},
      {"missing", FieldTransform::arrayUnion({1, 1}), "[1]"},
      {"arr", FieldTransform::arrayUnion({"a", 2, 2}), R"([1,"a",2])"},
      {"text", FieldTransform::arrayRemove({"7"}), "[]"},
      {"arr", FieldTransform::arrayRemove({1, 3}), R"(["a"])"},
  };
  for (const Case& c : cases) {
    // Each case starts from a fresh copy of c/d, so results do not build up from one case to the
    // next.
    commit({Write::set("c/t", *store.get("c/d"))});
    commit({Write::update("c/t", {{{c.field}, Value(c.transform)}})});
    EXPECT_EQ(encodeValue(*store.get("c/t")->find(c.field)), c.after)
        << c.field << " " << c.transform.kindName();
  }
}

TEST_F(StoreTest, OneTimestampPerCommit) {
  clock.set(1772900000123);
  // Both documents, one of them with the transform inside a nested map, must get the very time the
  // clock was set to.
  commit({Write::set("c/a", {{"t", FieldTransform::serverTimestamp()}}),
          Write::set("c/b", {{"n", Map{{"t", FieldTransform::serverTimestamp()}}}})});
  EXPECT_EQ(json("c/a"), R"({"t":{"__ts":1772900000123}})");
  EXPECT_EQ(json("c/b"), R"({"n":{"t":{"__ts":1772900000123}}})");
}

TEST_F(StoreTest, DataIsStoredAsWrittenUnlessATransformStandsAnywhereInIt) {
  clock.set(1772900000123);
  const Map plain{{"a", Array{1, Map{{"b", "x"}}}}, {"c", Value()}};
  const Write plainWrite = Write::set("c/p", plain);
  // The write is kept in a variable because it is sent again at the end: committing must not
  // change the data it holds.
  commit({plainWrite});
  commit({Write::create("c/q", plain)});
  // Transforms deep inside arrays and maps are resolved, a delete drops its field.
  commit({Write::set("c/t", {{"a", Array{1, Map{{"b", FieldTransform::serverTimestamp()}}}},
                             {"d", FieldTransform::deleteField()},
                             {"m", Map{{"n", Map{{"i", FieldTransform::increment(2)}}}}}})});
  EXPECT_EQ(json("c/p"), R"({"a":[1,{"b":"x"}],"c":null})");
  EXPECT_EQ(json("c/q"), R"({"a":[1,{"b":"x"}],"c":null})");
  EXPECT_EQ(json("c/t"), R"({"a":[1,{"b":{"__ts":1772900000123}}],"m":{"n":{"i":2}}})");
  // The same write again is the same content, and the write is left as it was.
  commit({plainWrite});
  EXPECT_EQ(json("c/p"), R"({"a":[1,{"b":"x"}],"c":null})");
  EXPECT_EQ(encodeDocument(*plainWrite.data), R"({"a":[1,{"b":"x"}],"c":null})");
}

TEST_F(StoreTest, FailingBackendLeavesMemoryAndListenersUntouched) {
  commit({Write::set("c/a", {{"v", 1}})});
  int heard = 0;
  auto stop = store.subscribe([&](const std::vector<Change>&) { ++heard; });
  // Applies to the next commit alone, so the third commit below goes through. The error is a
  // HostError from the backend, not a StoreError, and reaches the caller with its text unchanged.
  backend.failNextCommit("Error de la base local: disco lleno");
  try {
    commit({Write::set("c/a", {{"v", 2}}), Write::set("c/b", {})});
    ADD_FAILURE() << "commit succeeded";
  } catch (const HostError& e) {
    EXPECT_STREQ(e.what(), "Error de la base local: disco lleno");
  }
  EXPECT_EQ(json("c/a"), R"({"v":1})");
  EXPECT_EQ(json("c/b"), "missing");
  // A failed commit is not announced, and neither of its two writes shows, not even the one to a
  // new path.
  EXPECT_EQ(heard, 0);
  commit({Write::set("c/a", {{"v", 3}})});  // the next commit runs normally
  EXPECT_EQ(json("c/a"), R"({"v":3})");
  EXPECT_EQ(heard, 1);
  stop();
}

TEST_F(StoreTest, ThrowingListenerIsSkipped) {
  int later = 0;
  // Listeners run after the data is stored, so an exception in one cannot undo the commit. It is
  // written to standard error, the next listener still hears the change, and the caller gets its
  // result as usual.
  auto a = store.subscribe([](const std::vector<Change>&) { throw std::runtime_error("boom"); });
  auto b = store.subscribe([&](const std::vector<Change>&) { ++later; });
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(commit({Write::set("c/a", {})}).size(), 1u);
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("boom"), std::string::npos);
  EXPECT_EQ(later, 1);
  a();
  a();  // removing twice is harmless
  commit({Write::set("c/a", {})});
  EXPECT_EQ(later, 2);
  b();
}

TEST_F(StoreTest, EmptyListCallsNothingButEqualContentIsStillWritten) {
  int heard = 0;
  auto stop = store.subscribe([&](const std::vector<Change>&) { ++heard; });
  EXPECT_TRUE(commit({}).empty());
  EXPECT_EQ(backend.commitCount(), 0);
  EXPECT_EQ(heard, 0);

  commit({Write::set("c/a", {{"v", 1}})});
  // The store does not compare contents to skip work: an equal document still costs a backend
  // commit and a notification, with equal "before" and "after".
  std::vector<Change> again = commit({Write::set("c/a", {{"v", 1}})});
  EXPECT_EQ(backend.commitCount(), 2);
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(encodeDocument(*again[0].before), encodeDocument(*again[0].after));
  EXPECT_EQ(heard, 2);

  // Deleting what is not there still sends the delete and reports an empty change.
  std::vector<Change> gone = commit({Write::remove("c/none")});
  // An operation without data is how the backend is told to delete a row.
  EXPECT_FALSE(backend.lastOps()[0].data.has_value());
  EXPECT_EQ(gone[0].before, nullptr);
  EXPECT_EQ(gone[0].after, nullptr);
  stop();
}

TEST_F(StoreTest, ReadersKeepTheDocumentTheyGot) {
  commit({Write::set("c/a", {{"v", 1}})});
  DocumentPtr held = store.get("c/a");
  commit({Write::updateFields("c/a", {{"v", 2}})});
  // A commit puts a new document in place and does not edit the old one, so a pointer obtained
  // earlier goes on showing the old content.
  EXPECT_EQ(encodeDocument(*held), R"({"v":1})");
  EXPECT_EQ(json("c/a"), R"({"v":2})");
}

TEST_F(StoreTest, ListKeepsFirstAppearanceOrderAndAllUnderFindsEveryDepth) {
  commit({Write::set("c/b", {}), Write::set("c/a", {}), Write::set("c/c", {}),
          Write::set("c/a/sub/x", {}), Write::set("cc/z", {})});
  // Removing and writing c/b again moves it behind "a" and "c": a document that returns counts as
  // new in list order.
  commit({Write::remove("c/b")});
  commit({Write::set("c/b", {})});
  std::vector<std::string> ids;
  for (const ListedDoc& doc : store.list("c")) ids.push_back(doc.id + "@" + doc.path);
  EXPECT_EQ(ids, (std::vector<std::string>{"a@c/a", "c@c/c", "b@c/b"}));
  EXPECT_TRUE(store.list("never").empty());

  // Sorted because the test does not rely on the order of allUnder. The deeper c/a/sub/x is
  // included, and cc/z is not, although its path starts with the same letter.
  std::vector<std::string> under = store.allUnder("c");
  std::sort(under.begin(), under.end());
  EXPECT_EQ(under, (std::vector<std::string>{"c/a", "c/a/sub/x", "c/b", "c/c"}));
  // A trailing slash is accepted, and the document c/a does not count as lying under itself:
  // c/a/sub/x is the single result.
  EXPECT_EQ(store.allUnder("c/a/").size(), 1u);
}

TEST_F(StoreTest, ManyDeletesKeepListOrder) {
  std::vector<Write> writes;
  for (int i = 0; i < 100; ++i) writes.push_back(Write::set("c/" + std::to_string(i), {}));
  commit(writes);
  writes.clear();
  // Leaves 90 to 99 out of a hundred. With "5" written again that makes 11, the survivors in their
  // old order and the newcomer last; the reads below confirm that mass deletion disturbed neither
  // order nor lookup.
  for (int i = 0; i < 90; ++i) writes.push_back(Write::remove("c/" + std::to_string(i)));
  commit(writes);
  commit({Write::set("c/5", {})});
  std::vector<ListedDoc> listed = store.list("c");
  ASSERT_EQ(listed.size(), 11u);
  EXPECT_EQ(listed.front().id, "90");
  EXPECT_EQ(listed.back().id, "5");
  EXPECT_NE(store.get("c/95"), nullptr);
}

TEST(StoreOpenTest, ReadsRowsWhenAskedAndNamesTheDamagedOne) {
  testing::FakeClock clock;
  MemoryBackend good({{"c/a", R"({"t":{"__ts":5}})"}, {"c/b", "{}"}});
  Store store(clock);
  EXPECT_FALSE(store.ready());
  store.open(good);
  EXPECT_TRUE(store.ready());
  EXPECT_TRUE(store.get("c/a")->find("t")->isTimestamp());

  // Opening reads no document; a damaged one is named when its collection is read, and the
  // rest of the store goes on working.
  MemoryBackend bad({{"c/a", "{}"}, {"c/broken", "{\"a\":"}, {"d/x", "{}"}});
  // An open store may be opened again on another backend, and then answers from the new rows.
  store.open(bad);
  // Reading the row itself, listing its collection and querying it must all name the damaged
  // document, since the message is what leads to the bad row.
  for (const auto& read :
       std::vector<std::function<void()>>{[&] { store.list("c"); }, [&] { store.get("c/broken"); },
                                          [&] { store.query(QuerySpec{"c"}); }}) {
    try {
      read();
      ADD_FAILURE() << "read a damaged row";
    } catch (const StoreError& e) {
      EXPECT_TRUE(e.hasCode("invalid-argument"));
      EXPECT_NE(std::string(e.what()).find("c/broken"), std::string::npos) << e.what();
    }
  }
  EXPECT_NE(store.get("c/a"), nullptr);
  EXPECT_EQ(store.list("d").size(), 1u);

  MemoryBackend failing;
  failing.failNextLoad("La base está cerrada.");
  EXPECT_THROW(store.open(failing), HostError);
  // When opening fails, the store is left not ready and empty: c/a, readable a moment ago from the
  // previous backend, is gone.
  EXPECT_FALSE(store.ready());
  EXPECT_EQ(store.get("c/a"), nullptr);
}

TEST_F(StoreTest, SectionsCannotNest) {
  std::string seen;
  // Listeners are called while the section is still held, so both commit and idle throw
  // std::logic_error here. Follow-up work belongs in commitLater.
  auto stop = store.subscribe([&](const std::vector<Change>&) {
    try {
      store.commit({Write::set("c/other", {})});
    } catch (const std::logic_error&) {
      seen += "commit ";
    }
    try {
      store.idle();
    } catch (const std::logic_error&) {
      seen += "idle";
    }
  });
  commit({Write::set("c/a", {})});
  EXPECT_EQ(seen, "commit idle");
  EXPECT_EQ(json("c/other"), "missing");
  stop();
  // Even an empty commit, which would write nothing, is refused inside a section. The exception
  // must still release the section, as the next lines check.
  EXPECT_THROW(store.exclusive([&] { store.commit({}); }), std::logic_error);
  EXPECT_FALSE(store.inSection());
  commit({Write::set("c/after", {})});  // the store is usable afterwards
  EXPECT_NE(store.get("c/after"), nullptr);
}

TEST_F(StoreTest, CommitLaterRunsAfterTheCurrentWorkInOrder) {
  std::vector<std::string> order;
  auto stop = store.subscribe([&](const std::vector<Change>& changes) {
    for (const Change& change : changes) {
      order.push_back(change.path);
      // The listener also hears the queued commit. Testing the path keeps it from queuing another
      // one each time.
      if (change.path == "c/a") store.commitLater({Write::set("c/from-listener", {})});
    }
  });
  commit({Write::set("c/a", {})});
  EXPECT_EQ(json("c/from-listener"), "missing");  // queued, not run inside the section
  // The next section runs the queue first, so the queued commit keeps its place.
  commit({Write::set("c/b", {})});
  EXPECT_EQ(order, (std::vector<std::string>{"c/a", "c/from-listener", "c/b"}));

  // The commit waits for runDeferred. Capturing starts after this line on purpose: had the commit
  // run at once, its message would have been missed and the check would fail.
  store.commitLater({Write::create("c/a", {})});  // fails: written to standard error
  ::testing::internal::CaptureStderr();
  store.runDeferred();
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("El documento ya existe: c/a"),
            std::string::npos);
  stop();
}

TEST_F(StoreTest, ApplyLockedOutsideASectionIsACommit) {
  // The queued work commits, which throws inside a section, so the queue has to run outside the
  // one that applyLocked opens for itself.
  store.defer([&] { commit({Write::set("c/first", {})}); });
  store.applyLocked({Write::set("c/second", {})});
  EXPECT_NE(store.get("c/first"), nullptr);
  EXPECT_NE(store.get("c/second"), nullptr);
}

TEST_F(StoreTest, ABackendWithoutLookupsStillAnswersADayDuringTheLoad) {
  store.addEqualityIndex("w", "b");
  std::vector<Write> writes;
  for (int i = 0; i < 60; ++i) {
    // 97 and 60 share no factor, so 97 * i % 60 gives the 60 ids once each in scrambled order. For
    // i = 55 the id is 55 and s is 5, the lowest among the d1 rows.
    writes.push_back(Write::set("w/" + std::to_string(97 * i % 60),
                                Map{{"b", "d" + std::to_string(i % 6)}, {"s", 60 - i}}));
  }
  // These rows hold "d1" inside an array or a map. Equality must not match them; with s at 0 or 1
  // they would lead the ascending result if it did. "varios" has d1 twice and must still be listed
  // once.
  writes.push_back(Write::set("w/texto", Map{{"b", Array{"d1"}}, {"s", 0}}));
  writes.push_back(Write::set("w/mapa", Map{{"b", Map{{"x", "d1"}}}, {"s", 0}}));
  writes.push_back(Write::set("w/varios", Map{{"b", Array{1, "d2", "d1", "d1"}}, {"s", 1}}));
  commit(writes);
  // A second store on the same rows. Its indexes are declared before it opens, and kLookUp has it
  // ask the backend for matching rows while the collection is still loading.
  Store loading(clock);
  loading.addEqualityIndex("w", "b", Store::WhileLoading::kLookUp);
  loading.addContainsLookup("w", "b");
  loading.open(backend);
  loading.loadInBackground("w");
  const struct {
    QuerySpec spec;
    std::string ids;
  } cases[] = {
      {{"w", {{"b", "==", "d1"}}, {{"s", Direction::kAsc}}, 4}, "55 13 31 49 "},
      {{"w", {{"b", "array-contains", "d1"}}}, "texto varios "},
      {{"w", {{"b", "array-contains", "d2"}, {"s", ">", 0}}}, "varios "},
  };
  auto ids = [](const std::vector<ListedDoc>& docs) {
    std::string out;
    for (const ListedDoc& doc : docs) out += doc.id + " ";
    return out;
  };
  for (const auto& c : cases) {
    const std::string during = ids(loading.query(c.spec));
    // Answering must not force the load to finish, or the comparison with the fully loaded store
    // would no longer test lookups.
    EXPECT_TRUE(loading.hasBackgroundLoad());
    EXPECT_EQ(during, ids(store.query(c.spec)));
    EXPECT_EQ(during, c.ids);
  }
  // loadSome works in slices and returns true while something is left. The same queries are then
  // answered from memory and must not change.
  while (loading.loadSome(std::chrono::milliseconds(5))) {
  }
  for (const auto& c : cases) EXPECT_EQ(ids(loading.query(c.spec)), c.ids);
}

// Passes everything to a MemoryBackend, counting the lookups read, and answers `remote` once, as
// the rows another computer committed, at the start of the next section or catch-up.
class CountingBackend final : public StoreBackend {
 public:
  explicit CountingBackend(MemoryBackend& inner) : inner_(inner) {}

  void check() override { inner_.check(); }
  bool read(std::string_view path,
            const std::function<void(std::string_view data)>& visit) override {
    return inner_.read(path, visit);
  }
  void scan(std::string_view collectionPath, std::string_view after,
            const RowVisitor& visit) override {
    inner_.scan(collectionPath, after, visit);
  }
  std::vector<std::string> pathsUnder(std::string_view prefix) override {
    return inner_.pathsUnder(prefix);
  }
  void commit(const std::vector<Op>& ops) override {
    // Clears the flag and throws before anything reaches the inner backend, so a refused commit
    // leaves no trace there.
    if (std::exchange(guessing_, false)) {
      --outdatedCommits;
      throw SectionOutdated{};
    }
    inner_.commit(ops);
  }
  void scanEqual(std::string_view collectionPath, std::string_view field, std::string_view text,
                 const RowVisitor& visit) override {
    ++lookups;
    inner_.scanEqual(collectionPath, field, text, visit);
  }
  void scanContains(std::string_view collectionPath, std::string_view field, std::string_view text,
                    const RowVisitor& visit) override {
    ++lookups;
    inner_.scanContains(collectionPath, field, text, visit);
  }
  // With `outdatedCommits`, a section begun while guessing answers nothing and its commit is
  // refused as outdated (that many times); a section begun holding the lock answers `remote`.
  std::vector<Op> beginCommit(bool mayGuess) override {
    begins.push_back(mayGuess);
    // A guess leaves `remote` untouched, so the rows are still there for the repeated section,
    // which begins holding the lock.
    guessing_ = mayGuess && outdatedCommits > 0;
    return guessing_ ? std::vector<Op>() : std::exchange(remote, {});
  }
  // Also covers a section that ends without a commit, so its guess does not leak into a later one.
  void endCommit() override { guessing_ = false; }
  std::vector<Op> pull() override { return std::exchange(remote, {}); }

  int lookups = 0;
  std::vector<Op> remote;
  int outdatedCommits = 0;
  std::vector<bool> begins;  // mayGuess of each section begun

 private:
  // Held by reference: the wrapped backend must outlive this one.
  MemoryBackend& inner_;
  bool guessing_ = false;
};

std::string idsOf(const std::vector<ListedDoc>& docs) {
  std::string out;
  for (const ListedDoc& doc : docs) out += doc.id + " ";
  return out;
}

TEST_F(StoreTest, ASectionWhoseGuessIsOutdatedRunsOnceMoreHoldingTheLockAndIsHeardOnce) {
  CountingBackend counting(backend);
  Store shared(clock);
  shared.open(counting);
  std::vector<std::string> heard;
  auto stop = shared.subscribe([&](const std::vector<Change>& changes) {
    for (const Change& change : changes) heard.push_back(change.path);
  });
  counting.outdatedCommits = 1;
  counting.remote = {{"c/other", R"({"v":1})"}};  // what another computer wrote meanwhile
  int runs = 0;
  // The first run begins on a guess, does not see c/other and has its commit refused. The second
  // takes in the other computer's row first and reads "visto". A section's body may therefore run
  // twice, so effects outside the store, like this counter, are repeated.
  std::string seen = shared.exclusive([&] {
    ++runs;
    std::string other = shared.get("c/other") != nullptr ? "visto" : "no visto";
    shared.applyLocked({Write::set("c/mine", Map{{"other", other}})});
    return other;
  });
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(seen, "visto");
  EXPECT_EQ(counting.begins, (std::vector<bool>{true, false}));
  // The remote row is announced ahead of the section's own write, in the order the two took
  // effect.
  EXPECT_EQ(heard, (std::vector<std::string>{"c/other", "c/mine"}));  // nothing of the first run
  EXPECT_EQ(encodeDocument(*shared.get("c/mine")), R"({"other":"visto"})");

  // A section that fails for its own reasons is not run again.
  counting.outdatedCommits = 0;
  runs = 0;
  EXPECT_THROW(shared.exclusive([&] {
    ++runs;
    throw StoreError("failed-precondition", "no");
  }),
               StoreError);
  EXPECT_EQ(runs, 1);
  stop();
}

TEST_F(StoreTest, ALookupDuringTheLoadIsReadOnceAndStaysTrueAfterWrites) {
  std::vector<Write> writes;
  for (int i = 0; i < 24; ++i) {
    // Row i has day i % 3, word i % 4 and s = 24 - i. Day d1 thus holds 1, 4, up to 22, and row 22
    // has the lowest s, 2, which is why it leads the first case.
    writes.push_back(
        Write::set("w/" + std::to_string(i), Map{{"day", "d" + std::to_string(i % 3)},
                                                 {"words", Array{"w" + std::to_string(i % 4)}},
                                                 {"s", 24 - i}}));
  }
  commit(writes);
  CountingBackend counting(backend);
  Store loading(clock);
  loading.addEqualityIndex("w", "day", Store::WhileLoading::kLookUp);
  loading.addContainsLookup("w", "words");
  loading.open(counting);
  loading.loadInBackground("w");

  // What each query answers as the history grows: before any write, after this computer's
  // write of a d1 day with the word w1, after another computer's.
  const struct {
    QuerySpec spec;
    const char* before;
    const char* afterOwn;
    const char* afterRemote;
  } cases[] = {
      {{"w", {{"day", "==", "d1"}}, {{"s", Direction::kAsc}}, 3},
       "22 19 16 ",
       "propio 22 19 ",
       "remoto propio 22 "},
      {{"w", {{"day", "==", "d1"}, {"s", ">=", 20}}, {{"s", Direction::kDesc}}},
       "1 4 ",
       "1 4 ",
       "1 4 "},
      {{"w", {{"words", "array-contains", "w1"}}, {{"s", Direction::kDesc}}, 2},
       "1 5 ",
       "1 5 ",
       "1 5 "},
      {{"w", {{"day", "==", "d2"}}, {{"s", Direction::kDesc}}, 2}, "2 5 ", "2 5 ", "2 5 "},
  };
  for (const auto& c : cases) {
    const std::string first = idsOf(loading.query(c.spec));
    EXPECT_EQ(first, c.before);
    EXPECT_EQ(first, idsOf(store.query(c.spec)));
  }
  const int read = counting.lookups;
  // Lookups are kept by field and value, not by query: the first two cases differ in filters,
  // order and limit but both need the rows of d1. The other two reads are for w1 and d2.
  EXPECT_EQ(read, 3);  // the first two share theirs
  for (const auto& c : cases) EXPECT_EQ(idsOf(loading.query(c.spec)), c.before);
  EXPECT_EQ(counting.lookups, read);  // answered from what the first reads kept
  EXPECT_TRUE(loading.hasBackgroundLoad());

  // A write to the collection finishes its load, so the answers come from memory, whole.
  loading.commit({Write::set("otra/propio", {})});  // another collection: the load goes on
  EXPECT_TRUE(loading.hasBackgroundLoad());
  // With s at 0 the new row leads the first case and fails the second one's s >= 20. Its word is
  // w3, so the w1 answers stay as they were.
  loading.commit({Write::set("w/propio", Map{{"day", "d1"}, {"words", Array{"w3"}}, {"s", 0}})});
  EXPECT_FALSE(loading.hasBackgroundLoad());
  for (const auto& c : cases) EXPECT_EQ(idsOf(loading.query(c.spec)), c.afterOwn);

  // Another computer's write, on a store loading again, is applied the same way.
  Store again(clock);
  again.addEqualityIndex("w", "day", Store::WhileLoading::kLookUp);
  again.addContainsLookup("w", "words");
  again.open(counting);
  again.loadInBackground("w");
  for (const auto& c : cases) EXPECT_EQ(idsOf(again.query(c.spec)), c.afterOwn);
  const Op remote{"w/remoto", R"({"day":"d1","words":["w0"],"s":-1})"};
  // The row goes into the shared database and, through `remote`, into what catchUp is told, as a
  // commit from another computer would. Its s of -1 puts it ahead of "propio".
  backend.commit({remote});
  counting.remote = {remote};
  again.catchUp();
  // A row from another computer also ends the load of its collection, just as the store's own
  // write did above.
  EXPECT_FALSE(again.hasBackgroundLoad());
  for (const auto& c : cases) EXPECT_EQ(idsOf(again.query(c.spec)), c.afterRemote);
}

}  // namespace
}  // namespace quelvo
