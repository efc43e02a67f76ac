/*
 * Checks how a store works with a commit hook, and what reads inside an exclusive section see. The
 * hook is asked for extra writes before a commit, they go to the backend together with the
 * caller's, and it is then told whether the commit was stored. The second test serves a collection
 * on demand and changes its row behind the store's back, to tell kept reads from fresh ones.
 */
#include "core/store/commit_hook.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "store/store_fixture.h"

namespace quelvo {
namespace {

// Adds one document naming the paths of every commit, and keeps what it heard.
class NamingHook final : public CommitHook {
 public:
  std::vector<Write> extraWrites(const Store&, const std::vector<Change>& changes) override {
    Array paths;
    for (const Change& change : changes) paths.push_back(Value(change.path));
    // The counter goes up even when the commit later fails, so a failed commit leaves a gap: log/2
    // is missing below and the next document is log/3.
    return {Write::createAtNewPath("log/" + std::to_string(++asked), Map{{"paths", paths}})};
  }
  void finished(bool stored) override { outcomes.push_back(stored); }

  int asked = 0;
  std::vector<bool> outcomes;
};

class CommitHookTest : public testing::StoreFixture {
 protected:
  CommitHookTest() { store.setCommitHook(hook); }
  std::shared_ptr<NamingHook> hook = std::make_shared<NamingHook>();
};

TEST_F(CommitHookTest, ItsWritesGoInTheSameCommitAndItHearsTheOutcome) {
  const int before = backend.commitCount();
  std::vector<Change> changes = commit({Write::set("a/1", Map{{"x", 1}})});
  EXPECT_EQ(backend.commitCount(), before + 1);
  // Two changes for one write: the caller's comes first, then the hook's.
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_EQ(changes[1].path, "log/1");
  EXPECT_EQ(json("log/1"), R"({"paths":["a/1"]})");

  backend.failNextCommit("disco lleno");
  EXPECT_THROW(commit({Write::set("a/2", Map{})}), HostError);
  EXPECT_EQ(json("log/2"), "missing");
  EXPECT_EQ(json("a/2"), "missing");
  EXPECT_EQ(hook->outcomes, (std::vector<bool>{true, false}));

  // An empty write list still asks it: what it adds is committed alone.
  commit({});
  EXPECT_EQ(json("log/3"), R"({"paths":[]})");
}

TEST_F(CommitHookTest, AnOnDemandReadInsideASectionSeesTheSectionsOwnWrites) {
  store.serveOnDemand("locks");
  commit({Write::set("locks/a", Map{{"n", 1}})});
  store.exclusive([&] {
    EXPECT_EQ(store.get("locks/a")->find("n")->asNumber(), 1);  // read, and kept
    backend.putRow("locks/a", R"({"n":5})");                    // (nobody writes meanwhile)
    EXPECT_EQ(store.get("locks/a")->find("n")->asNumber(), 1);
    // The section's own write replaces the value kept from the first read, and the removed path
    // reads as absent before the section ends.
    store.applyLocked({Write::set("locks/a", Map{{"n", 2}}), Write::remove("locks/b")});
    EXPECT_EQ(store.get("locks/a")->find("n")->asNumber(), 2);
    EXPECT_EQ(store.get("locks/b"), nullptr);
  });
  EXPECT_EQ(store.get("locks/a")->find("n")->asNumber(), 2);  // outside, the database again
}

}  // namespace
}  // namespace quelvo
