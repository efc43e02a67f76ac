/*
 * Checks when document and query watches call back, and when they stay silent. A test starts a
 * watch, lets store.runDeferred() or a commit run the queued first evaluation, then commits writes
 * and compares the log that the recording callbacks fill in order of delivery. A later evaluation
 * with an unchanged result adds no entry, so the log's size shows silence as well as calls.
 */
#include "core/store/watch.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "store/store_fixture.h"

namespace quelvo {
namespace {

class WatchTest : public testing::StoreFixture {
 protected:
  // Records each delivery as "exists:<json>" or "missing", and each error as "error:<what>".
  DocumentCallback recordDocument() {
    // The callback writes to this fixture's log through the captured pointer, so the watch must
    // end before the fixture does.
    return [this](const DocSnapshot& s) {
      log.push_back(s.exists() ? encodeDocument(*s.data) : "missing");
    };
  }
  QueryCallback recordQuery() {
    return [this](const QueryResult& r) {
      std::string ids;
      // A comma follows each id, so documents a and z give "a,z,", and an empty result still logs
      // an entry, the empty text.
      for (const DocSnapshot& s : r.docs) ids += std::string(s.id()) + ",";
      log.push_back(ids);
    };
  }
  WatchErrorCallback recordError() {
    return [this](const std::exception& e) { log.push_back(std::string("error:") + e.what()); };
  }

  std::vector<std::string> log;
};

TEST_F(WatchTest, DocumentFirstDeliveryIsDeferredAlsoWhenMissing) {
  WatchEnd end = watchDocument(store, "c/a", recordDocument());
  EXPECT_TRUE(log.empty());
  store.runDeferred();
  EXPECT_EQ(log, (std::vector<std::string>{"missing"}));
  commit({Write::set("c/a", {{"v", 1}})});
  // Same id in another collection, then another id in the same collection: neither may reach a
  // watch on c/a.
  commit({Write::set("other/a", {{"v", 1}})});
  commit({Write::set("c/b", {{"v", 1}})});
  EXPECT_EQ(log, (std::vector<std::string>{"missing", R"({"v":1})"}));
  end();
}

TEST_F(WatchTest, EqualContentStaysSilentButKeyOrderCounts) {
  commit({Write::set("c/a", {{"x", 1}, {"y", 2}})});
  WatchEnd end = watchDocument(store, "c/a", recordDocument());
  store.runDeferred();
  commit({Write::set("c/a", {{"x", 1}, {"y", 2}})});
  EXPECT_EQ(log.size(), 1u);
  // Same fields and values in another order count as a change, in line with valuesEqual.
  commit({Write::set("c/a", {{"y", 2}, {"x", 1}})});
  EXPECT_EQ(log.size(), 2u);
  commit({Write::remove("c/a")});
  EXPECT_EQ(log.back(), "missing");
  // Missing before and after, so the third entry remains the last.
  commit({Write::remove("c/a")});
  EXPECT_EQ(log.size(), 3u);
  end();
}

TEST_F(WatchTest, QueryWakesOnlyWhenItsResultChanges) {
  commit({Write::set("c/a", {{"k", 1}}), Write::set("c/b", {{"k", 2}})});
  QuerySpec spec{"c", {{"k", "==", 1}}};
  WatchEnd end = watchQuery(store, spec, recordQuery());
  store.runDeferred();
  EXPECT_EQ(log, (std::vector<std::string>{"a,"}));
  commit({Write::set("c/b", {{"k", 3}})});        // a non-matching document changes: silent
  commit({Write::set("c/sub/d/e", {{"k", 1}})});  // deeper: not even evaluated
  EXPECT_EQ(log.size(), 1u);
  commit({Write::set("c/z", {{"k", 1}})});
  // A delivery carries the whole new result, not just the document that joined it.
  EXPECT_EQ(log, (std::vector<std::string>{"a,", "a,z,"}));
  end();
  commit({Write::set("c/y", {{"k", 1}})});
  EXPECT_EQ(log.size(), 2u);
}

TEST_F(WatchTest, EndingBeforeTheFirstDeliveryMeansNoCallAtAll) {
  WatchEnd end = watchDocument(store, "c/a", recordDocument(), recordError());
  end();
  store.runDeferred();
  // Commits after the queue has run, to show that the ended watch gets neither its first delivery
  // nor later ones.
  commit({Write::set("c/a", {})});
  EXPECT_TRUE(log.empty());
  end();  // twice is harmless
}

TEST_F(WatchTest, ThrowingNextReachesTheErrorCallbackAndKeepsListening) {
  int calls = 0;
  WatchEnd end = watchDocument(
      store, "c/a",
      [&](const DocSnapshot&) {
        // Only the first call throws; the count reaching 2 proves that the watch stayed registered
        // afterwards.
        if (++calls == 1) throw std::runtime_error("dibujo roto");
      },
      recordError());
  store.runDeferred();
  EXPECT_EQ(log, (std::vector<std::string>{"error:dibujo roto"}));
  commit({Write::set("c/a", {})});
  EXPECT_EQ(calls, 2);
  end();
}

TEST_F(WatchTest, FirstDeliveryKeepsItsPlaceBeforeALaterCommit) {
  WatchEnd end = watchDocument(store, "c/a", recordDocument());
  commit({Write::set("c/a", {{"v", 1}})});  // runs the queued first evaluation before itself
  // Both entries come from the commit alone, since runDeferred is not called: the state before the
  // write, then the state after it.
  EXPECT_EQ(log, (std::vector<std::string>{"missing", R"({"v":1})"}));
  end();
}

TEST_F(WatchTest, ACommitInTheSameSectionIsDeliveredOnce) {
  WatchEnd end;
  // Starting the watch and writing in one section puts the write ahead of the queued first
  // evaluation, so "missing" is never logged.
  store.exclusive([&] {
    end = watchDocument(store, "c/a", recordDocument());
    store.applyLocked({Write::set("c/a", {{"v", 1}})});  // the listener delivers at once
  });
  store.runDeferred();  // the queued first evaluation finds the same key: silent
  EXPECT_EQ(log, (std::vector<std::string>{R"({"v":1})"}));
  end();
}

TEST_F(WatchTest, EndFunctionOutlivesTheStore) {
  WatchEnd end;
  {
    testing::FakeClock clock;
    Store shortLived(clock);
    end = watchDocument(shortLived, "c/a", recordDocument());
  }
  // The store is gone by now with its first evaluation still queued; ending the watch must neither
  // touch it nor deliver anything.
  end();
  EXPECT_TRUE(log.empty());
}

}  // namespace
}  // namespace quelvo
