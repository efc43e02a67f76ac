// Copies with the data on a server: the same SQLite copy format as the local file's copies, and
// the day's copy written once per day by the first computer that starts.
#include "core/db/server_copies.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/base/store_error.h"
#include "core/db/backups.h"
#include "core/db/local_db.h"
#include "core/db/server_backend.h"
#include "db/db_test_support.h"
#include "server_test_support.h"
#include "testing/fake_clock.h"

namespace quelvo {
namespace {

namespace fs = std::filesystem;
using testing::namesIn;
using testing::rowsText;

// Each test starts on a newly created database and a temporary folder, writes documents through
// `server`, and makes copies either directly or through the daily routine. Results are judged from
// outside: by the file names found in the copy folders, and by restoring a copy into a LocalDb and
// comparing its rows with the server's. The fake clock sets the day, so the tests change the date
// without waiting.
class ServerCopiesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipping returns from SetUp here, so without PGHOST `server` stays null and the test body
    // does not run.
    QUELVO_NEEDS_SERVER();
    params = testing::freshDatabase();
    server = std::make_unique<ServerBackend>(params);
  }
  // Patient 2 is written before patient 1 and then rewritten, so the expected order (2 with n=22,
  // then 1) is neither path order nor last-write order.
  void putPractice() {
    server->commit({{"orgs/local", std::string(R"({"name":"Sur"})")},
                    {"orgs/local/patients/2", std::string(R"({"n":2})")},
                    {"orgs/local/patients/1", std::string(R"({"n":1})")}});
    server->commit({{"orgs/local/patients/2", std::string(R"({"n":22})")}});
  }

  ServerParams params;
  std::unique_ptr<ServerBackend> server;
  testing::FakeClock clock;
  testing::TempDir dir;
};

TEST_F(ServerCopiesTest, ACopyOfTheServerRestoresOnALocalFileWithItsOrder) {
  putPractice();
  const fs::path copy = dir.path() / "copia.db";
  saveServerCopy(*server, copy);
  EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"copia.db"});  // no scratch left

  const fs::path here = dir.path() / "otra";
  fs::create_directories(here);
  std::unique_ptr<LocalDb> local = LocalDb::open(here);
  // Gives the restore a row to replace: "Vieja" must end up as the copy's "Sur".
  local->commit({{"orgs/local", std::string(R"({"name":"Vieja"})")}});
  restoreFrom(*local, copy, clock);
  EXPECT_EQ(rowsText(local->load()), rowsText(server->loadAll()));
  EXPECT_EQ(rowsText(local->load()), R"(orgs/local={"name":"Sur"} orgs/local/patients/2={"n":22} )"
                                     R"(orgs/local/patients/1={"n":1} )");
}

TEST_F(ServerCopiesTest, TheDaysCopyIsWrittenOnceADayByTheFirstComputer) {
  const fs::path copiasA = dir.path() / "a" / "copias";
  const fs::path copiasB = dir.path() / "b" / "copias";
  // A second connection to the same database plays computer B; the two have separate copy folders.
  ServerBackend other(params);
  serverDailyBackup(*server, copiasA, clock);  // nothing on the server: no copy, day not done
  EXPECT_TRUE(namesIn(copiasA).empty());

  putPractice();
  serverDailyBackup(*server, copiasA, clock);
  serverDailyBackup(other, copiasB, clock);
  serverDailyBackup(*server, copiasA, clock);
  const std::string today = dailyCopyName(clock.nowMillis());
  EXPECT_EQ(namesIn(copiasA), std::vector<std::string>{today});
  EXPECT_TRUE(namesIn(copiasB).empty());

  // 24 * 3600 * 1000 is 86,400,000 ms, exactly one day, so dailyCopyName gives a new name.
  clock.advance(24 * 3600 * 1000);  // the next day B starts first
  serverDailyBackup(other, copiasB, clock);
  serverDailyBackup(*server, copiasA, clock);
  EXPECT_EQ(namesIn(copiasB), std::vector<std::string>{dailyCopyName(clock.nowMillis())});
  EXPECT_EQ(namesIn(copiasA).size(), 1u);

  // The folder "b" already exists, because B's copy was written beneath it.
  std::unique_ptr<LocalDb> local = LocalDb::open(dir.path() / "b");
  restoreFrom(*local, copiasB / dailyCopyName(clock.nowMillis()), clock);
  EXPECT_EQ(rowsText(local->load()), rowsText(server->loadAll()));
}

TEST_F(ServerCopiesTest, ACopyThatCannotBeWrittenLeavesTheDayToTheNextComputer) {
  putPractice();
  // A regular file stands where the parent folder would be, so "copias" cannot be created under
  // it.
  const fs::path blocked = dir.path() / "archivo";
  { std::ofstream(blocked) << "no es una carpeta"; }
  serverDailyBackup(*server, blocked / "copias", clock);  // cannot make the folder
  const fs::path copias = dir.path() / "copias";
  serverDailyBackup(*server, copias, clock);
  EXPECT_EQ(namesIn(copias), std::vector<std::string>{dailyCopyName(clock.nowMillis())});
}

TEST_F(ServerCopiesTest, TheDaysCopyRunsOnItsOwnThreadAndConnectionAndCanBeCancelled) {
  putPractice();
  const fs::path copias = dir.path() / "copias";
  const auto begin = std::chrono::steady_clock::now();
  {
    // Leaving this scope destroys the jthread, which requests a stop and joins. Finishing within 5
    // seconds shows that the stop cuts the 60-second delay short.
    std::jthread cancelled =
        startServerDailyBackup(params, copias, clock, std::chrono::milliseconds(60000));
  }
  EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(5));
  EXPECT_TRUE(namesIn(copias).empty());

  std::jthread copy = startServerDailyBackup(params, copias, clock, std::chrono::milliseconds(0));
  // This commit may land before or after the copy reads the rows, so only the file's name is
  // checked below.
  server->commit({{"orgs/local/patients/3", std::string("{}")}});  // this connection is free
  copy.join();
  EXPECT_EQ(namesIn(copias), std::vector<std::string>{dailyCopyName(clock.nowMillis())});
  // A server out of reach leaves the day alone.
  const fs::path elsewhere = dir.path() / "otra";
  // Joining first makes sure the attempt has ended before the folder is checked.
  startServerDailyBackup({{"host", "127.0.0.1"}, {"port", "1"}}, elsewhere, clock,
                         std::chrono::milliseconds(0))
      .join();
  EXPECT_TRUE(namesIn(elsewhere).empty());
}

}  // namespace
}  // namespace quelvo
