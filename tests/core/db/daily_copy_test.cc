#include "core/db/daily_copy.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "core/db/backups.h"
#include "db/db_test_support.h"
#include "testing/fake_clock.h"

namespace quelvo {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::queryOn;
using testing::utcMillis;

class DailyCopyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    db_ = LocalDb::open(dir_.path());
    // Several steps of pages: about 6 MB of documents.
    std::vector<Op> ops;
    const std::string filler(2000, 'x');
    for (int i = 0; i < 3000; ++i) {
      ops.push_back({"orgs/local/patients/" + std::to_string(10000 + i),
                     R"({"n":)" + std::to_string(i) + R"(,"notes":")" + filler + R"("})"});
    }
    ops.push_back({"orgs/local", R"({"name":"Antes"})"});
    db_->commit(ops);
  }

  fs::path copias() const { return dir_.path() / "copias"; }
  fs::path todaysCopy() const { return copias() / "quelvo-2026-03-07.db"; }
  std::vector<std::string> filesInCopias() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(copias())) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  testing::TempDir dir_;
  testing::FakeClock clock_{utcMillis(std::chrono::year{2026} / std::chrono::March / 8, 2h)};
  std::unique_ptr<LocalDb> db_;
};

TEST_F(DailyCopyTest, CopiesTheDatabaseAsItWasWhenTheCopyStarted) {
  // Commits land while the pages are being copied; none of them reaches the copy.
  bool changed = false;
  DailyCopyOptions options;
  options.onStage = [&](std::string_view stage) {
    if (stage != "pages" || changed) return;
    changed = true;
    db_->commit({{"orgs/local", R"({"name":"Después"})"},
                 {"orgs/local/patients/10000", std::nullopt},
                 {"orgs/local/patients/nuevo", "{}"}});
  };
  startDailyBackup(*db_, clock_, options);
  db_->waitForDailyCopy();

  ASSERT_TRUE(changed);
  EXPECT_EQ(queryOn(todaysCopy(), "SELECT data FROM docs WHERE path = 'orgs/local'"),
            R"({"name":"Antes"})");
  EXPECT_EQ(queryOn(todaysCopy(), "SELECT COUNT(*) FROM docs"), "3001");
  EXPECT_EQ(queryOn(todaysCopy(), "SELECT COUNT(*) FROM docs WHERE path LIKE '%nuevo'"), "0");
  EXPECT_EQ(queryOn(todaysCopy(), "PRAGMA integrity_check"), "ok");
  EXPECT_EQ(queryOn(todaysCopy(), "PRAGMA freelist_count"), "0");  // compacted
  EXPECT_EQ(filesInCopias(), std::vector<std::string>{"quelvo-2026-03-07.db"});
  EXPECT_EQ(queryOn(dir_.path() / "quelvo.db", "SELECT data FROM docs WHERE path = 'orgs/local'"),
            R"({"name":"Después"})");
}

TEST_F(DailyCopyTest, TheWindowDoesNotWaitForTheCopy) {
  DailyCopyOptions options;
  options.delay = 10min;
  const auto begin = std::chrono::steady_clock::now();
  startDailyBackup(*db_, clock_, options);
  EXPECT_LT(std::chrono::steady_clock::now() - begin, 5s);
  EXPECT_FALSE(fs::exists(todaysCopy()));
  // Waiting for it (as closing the program does) skips what is left of the delay.
  db_->waitForDailyCopy();
  EXPECT_EQ(queryOn(todaysCopy(), "SELECT COUNT(*) FROM docs"), "3001");
}

// Closing the program (or restoring a copy) while the copy still waits for start-up to settle
// ends it at once: not a page is written, and nothing is left behind.
TEST_F(DailyCopyTest, StoppingTheCopyWhileItWaitsWritesNothing) {
  std::vector<std::string> stages;
  DailyCopyOptions options;
  options.delay = 10min;
  options.onStage = [&](std::string_view stage) { stages.emplace_back(stage); };
  startDailyBackup(*db_, clock_, options);
  db_->stopDailyCopy();
  EXPECT_EQ(stages, std::vector<std::string>{});
  EXPECT_EQ(filesInCopias(), std::vector<std::string>{});
}

// Where the file system refuses the write-ahead log, a snapshot held in the background would
// lock the program's writes out; the copy is then written before start-up goes on, and writes
// after it go through.
TEST_F(DailyCopyTest, WithoutTheWriteAheadLogTheCopyIsWrittenBeforeStartUpGoesOn) {
  db_->slot().withConnection(
      [](Connection& connection) { connection.execute("PRAGMA journal_mode=DELETE"); });
  DailyCopyOptions options;
  options.delay = 10min;
  startDailyBackup(*db_, clock_, options);
  EXPECT_EQ(queryOn(todaysCopy(), "SELECT COUNT(*) FROM docs"), "3001");
  db_->commit({{"orgs/local", R"({"name":"Después"})"}});
  EXPECT_EQ(queryOn(dir_.path() / "quelvo.db", "SELECT data FROM docs WHERE path = 'orgs/local'"),
            R"({"name":"Después"})");
}

// A crash at any point of the copy leaves nothing under the day's name; the next start clears
// what it left and makes the copy.
TEST_F(DailyCopyTest, ACrashDuringTheCopyLeavesNoFileUnderTheDaysName) {
  for (std::string_view crashAt : {"pages", "written"}) {
    SCOPED_TRACE(crashAt);
    DailyCopyOptions options;
    options.onStage = [crashAt](std::string_view stage) {
      if (stage == crashAt) _exit(7);
    };
    EXPECT_EXIT(
        {
          startDailyBackup(*db_, clock_, options);
          db_->waitForDailyCopy();
          _exit(0);
        },
        ::testing::ExitedWithCode(7), "");
    EXPECT_FALSE(fs::exists(todaysCopy()));
    EXPECT_TRUE(listBackups(copias()).empty());
    EXPECT_FALSE(filesInCopias().empty());  // what the crash left, under temporary names
  }

  dailyBackup(*db_, clock_);
  EXPECT_EQ(filesInCopias(), std::vector<std::string>{"quelvo-2026-03-07.db"});
  EXPECT_EQ(queryOn(todaysCopy(), "SELECT COUNT(*) FROM docs"), "3001");
}

TEST_F(DailyCopyTest, ARestoreStopsTheCopyFirst) {
  DailyCopyOptions options;
  options.delay = 10min;
  startDailyBackup(*db_, clock_, options);
  fs::path copy = dir_.path() / "copia.db";
  vacuumInto(*db_, copy);

  restoreFrom(*db_, copy, clock_);
  EXPECT_FALSE(fs::exists(todaysCopy()));
  for (const std::string& name : filesInCopias()) {
    EXPECT_FALSE(DailyCopy::isTemporaryName(name)) << name;
  }
  EXPECT_EQ(db_->load().size(), 3001u);
}

}  // namespace
}  // namespace quelvo
