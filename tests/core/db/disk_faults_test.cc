// A full or failing disk under the database and its copies. A commit that cannot be written is
// answered with the library's error, changes nothing in memory or in the file, and the next
// one works; a copy that cannot be completed, or comes out damaged, leaves nothing under its
// name; a restore whose copy stops half-way leaves the live database as it was.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/db/backups.h"
#include "core/db/local_db.h"
#include "core/store/json.h"
#include "core/store/store.h"
#include "db/db_test_support.h"
#include "db/faulty_vfs.h"
#include "testing/fake_clock.h"

namespace quelvo {
namespace {

namespace fs = std::filesystem;
using testing::FaultyVfs;
using testing::hostErrorOf;
using testing::queryOn;
using Fault = FaultyVfs::Fault;

constexpr char kDiskFull[] = "Error de la base local: database or disk is full";
constexpr char kIoError[] = "Error de la base local: disk I/O error";

std::vector<std::string> entriesIn(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Every row of the file as "path=data;…", read by a connection of its own.
std::string rowsInFile(const fs::path& file) {
  return queryOn(file,
                 "SELECT group_concat(path || '=' || data, ';') FROM "
                 "(SELECT path, data FROM docs ORDER BY path)");
}

Map bigDocument(int i) { return Map{{"i", i}, {"nota", std::string(4000, 'a' + i % 26)}}; }

// Runs `sql` on the database's own connection and answers its first value as a number.
int64_t pragmaOn(LocalDb& db, const std::string& sql) {
  return db.slot().withConnection([&sql](Connection& connection) {
    Statement statement(connection, sql);
    sqlite3_step(statement.get());
    return static_cast<int64_t>(sqlite3_column_int64(statement.get(), 0));
  });
}

class DiskFaultsTest : public ::testing::Test {
 protected:
  DiskFaultsTest() {
    db_ = LocalDb::open(dir_.path());
    store_.open(*db_);
    store_.commit({Write::set("orgs/local", Map{{"name", "Consultorio"}}),
                   Write::set("orgs/local/patients/1", Map{{"dni", "1"}})});
    store_.subscribe([this](const std::vector<Change>&) { ++heard_; });
  }

  fs::path file() const { return dir_.path() / "quelvo.db"; }
  fs::path folder(const std::string& name) const {
    fs::create_directories(dir_.path() / name);
    return dir_.path() / name;
  }
  std::string document(const std::string& path) const {
    DocumentPtr document = store_.get(path);
    return document ? encodeDocument(*document) : "missing";
  }

  // Declared first, so every connection opens through it and closes before it goes.
  FaultyVfs disk_;
  testing::TempDir dir_;
  testing::FakeClock clock_{
      testing::utcMillis(std::chrono::year(2026) / 3 / 8, std::chrono::hours(15))};
  std::unique_ptr<LocalDb> db_;
  Store store_{clock_};
  int heard_ = 0;
};

TEST_F(DiskFaultsTest, CommitThatCannotBeWrittenChangesNothingAndTheNextOneWorks) {
  struct Case {
    const char* name;
    std::function<void()> fail;
    std::function<void()> heal;
    const char* error;
  };
  const auto wal = testing::endsWith("quelvo.db-wal");
  const std::vector<Case> cases = {
      {"the database may not grow (max_page_count)",
       [&] {
         const int64_t pages = pragmaOn(*db_, "PRAGMA page_count");
         pragmaOn(*db_, "PRAGMA max_page_count = " + std::to_string(pages));
       },
       [&] { pragmaOn(*db_, "PRAGMA max_page_count = 1073741823"); }, kDiskFull},
      {"the disk is full", [&] { disk_.failWrites(Fault::kFull, wal); }, [&] { disk_.heal(); },
       kDiskFull},
      {"the disk fills half-way through the batch",
       [&] { disk_.failWrites(Fault::kFull, wal, 48 * 1024); }, [&] { disk_.heal(); }, kDiskFull},
      {"the disk fails", [&] { disk_.failWrites(Fault::kIoError, wal); }, [&] { disk_.heal(); },
       kIoError},
  };
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ++round;
    const std::string rowsBefore = rowsInFile(file());
    const std::string practiceBefore = document("orgs/local");
    const int heardBefore = heard_;
    std::vector<Write> batch = {Write::set("orgs/local", Map{{"name", "Cambiado"}}),
                                Write::remove("orgs/local/patients/1")};
    for (int i = 0; i < 40; ++i) {
      batch.push_back(Write::set(
          "orgs/local/notes/" + std::to_string(round) + "-" + std::to_string(i), bigDocument(i)));
    }

    c.fail();
    EXPECT_EQ(hostErrorOf([&] { store_.commit(batch); }), c.error);
    EXPECT_EQ(document("orgs/local"), practiceBefore);
    EXPECT_NE(document("orgs/local/patients/1"), "missing");
    EXPECT_EQ(store_.list("orgs/local/notes").size(), static_cast<size_t>(round - 1));
    EXPECT_EQ(heard_, heardBefore);
    // Still full: the program keeps answering, with the same error, and reads work.
    EXPECT_EQ(hostErrorOf([&] { store_.commit({batch[2]}); }), c.error);
    EXPECT_EQ(db_->load().size(), store_.allUnder("orgs").size());
    c.heal();

    EXPECT_EQ(queryOn(file(), "PRAGMA integrity_check"), "ok");
    EXPECT_EQ(rowsInFile(file()), rowsBefore);
    store_.commit({Write::set("orgs/local/notes/" + std::to_string(round), Map{{"ok", true}})});
    EXPECT_EQ(heard_, heardBefore + 1);
    EXPECT_EQ(queryOn(file(), "SELECT data FROM docs WHERE path = 'orgs/local/notes/" +
                                  std::to_string(round) + "'"),
              "{\"ok\":true}");
  }
}

TEST_F(DiskFaultsTest, CheckpointsThatCannotBeWrittenLoseNoAnsweredCommit) {
  pragmaOn(*db_, "PRAGMA wal_autocheckpoint = 8");
  disk_.failWrites(Fault::kFull, testing::endsWith("quelvo.db"));
  for (int i = 0; i < 30; ++i) {
    store_.commit({Write::set("orgs/local/notes/" + std::to_string(i), bigDocument(i))});
  }
  EXPECT_GT(disk_.faultsMet(), 0);  // the checkpoints did try to write
  db_.reset();                      // closing cannot checkpoint either
  disk_.heal();

  auto reopened = LocalDb::open(dir_.path());
  EXPECT_EQ(reopened->load().size(), 32u);
  EXPECT_EQ(queryOn(file(), "PRAGMA integrity_check"), "ok");
}

TEST_F(DiskFaultsTest, CopyThatCannotBeCompletedLeavesNoFile) {
  for (int i = 0; i < 30; ++i) {
    store_.commit({Write::set("orgs/local/notes/" + std::to_string(i), bigDocument(i))});
  }
  struct Case {
    const char* name;
    Fault fault;
    int64_t bytesLeft;
    const char* error;
  };
  const Case cases[] = {
      {"the disk is full", Fault::kFull, 0, kDiskFull},
      {"the disk fills half-way", Fault::kFull, 60 * 1024, kDiskFull},
      {"the disk fails", Fault::kIoError, 16 * 1024, kIoError},
  };
  const fs::path full = folder("llena");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int faultsBefore = disk_.faultsMet();
    disk_.failWrites(c.fault, testing::contains("/llena/"), c.bytesLeft);
    EXPECT_EQ(hostErrorOf([&] { vacuumInto(*db_, full / "copia.db"); }), c.error);
    disk_.heal();
    EXPECT_GT(disk_.faultsMet(), faultsBefore);
    EXPECT_EQ(entriesIn(full), std::vector<std::string>{});
  }
  // The live database is untouched and the copy works once there is room.
  EXPECT_EQ(queryOn(file(), "PRAGMA integrity_check"), "ok");
  vacuumInto(*db_, full / "copia.db");
  EXPECT_EQ(entriesIn(full), std::vector<std::string>{"copia.db"});
  EXPECT_EQ(queryOn(full / "copia.db", "SELECT COUNT(*) FROM docs"), "32");
}

TEST_F(DiskFaultsTest, DailyCopyThatCannotBeCompletedLeavesNoFileTrimsNothingAndIsReported) {
  const fs::path copias = folder("copias");
  std::vector<std::string> older;
  for (int day = 10; day <= 24; ++day) {
    older.push_back("quelvo-2026-02-" + std::to_string(day) + ".db");
    testing::writeFile(copias / older.back(), "x");
  }
  disk_.failWrites(Fault::kFull, testing::contains("/copias/"), 8 * 1024);

  ::testing::internal::CaptureStderr();
  dailyBackup(*db_, clock_);
  const std::string console = ::testing::internal::GetCapturedStderr();

  EXPECT_EQ(entriesIn(copias), older);
  EXPECT_EQ(console, std::string("quelvo: la copia del día quelvo-2026-03-08.db no se hizo: ") +
                         kDiskFull + "\n");
}

TEST_F(DiskFaultsTest, DamagedCopyIsDeletedAndReported) {
  const fs::path damaged = folder("dañadas");
  disk_.failWrites(Fault::kDamage, testing::contains("/dañadas/"));
  const std::string error = hostErrorOf([&] { vacuumInto(*db_, damaged / "copia.db"); });
  EXPECT_TRUE(error.starts_with(kDamagedCopyMessage)) << error;
  EXPECT_GT(error.size(), std::string(kDamagedCopyMessage).size()) << error;
  EXPECT_EQ(entriesIn(damaged), std::vector<std::string>{});

  // The day's copy: nothing under its name, the reason on the console. It is compacted from a
  // copy of the pages; the damage lands on the compacted file, the one that would take the name.
  const fs::path copias = folder("copias");
  disk_.failWrites(Fault::kDamage, [](std::string_view name) {
    return name.find("/copias/") != std::string_view::npos && name.ends_with(".parcial");
  });
  ::testing::internal::CaptureStderr();
  dailyBackup(*db_, clock_);
  const std::string console = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(entriesIn(copias), std::vector<std::string>{});
  EXPECT_TRUE(console.starts_with(
      std::string("quelvo: la copia del día quelvo-2026-03-08.db no se hizo: ") +
      kDamagedCopyMessage))
      << console;

  // A sound disk gives a copy that passes the same check.
  disk_.heal();
  vacuumInto(*db_, damaged / "copia.db");
  EXPECT_EQ(queryOn(damaged / "copia.db", "PRAGMA quick_check"), "ok");
}

TEST_F(DiskFaultsTest, ACopyThatDoesNotFitKeepsTheCopyItWouldHaveReplaced) {
  const fs::path pendrive = folder("pendrive");
  vacuumInto(*db_, pendrive / "copia.db");
  store_.commit({Write::set("orgs/local/patients/2", Map{{"dni", "2"}})});
  disk_.failWrites(Fault::kFull, testing::contains("/pendrive/"), 4 * 1024);

  EXPECT_EQ(hostErrorOf([&] { vacuumInto(*db_, pendrive / "copia.db"); }), kDiskFull);
  disk_.heal();
  EXPECT_EQ(entriesIn(pendrive), std::vector<std::string>{"copia.db"});
  EXPECT_EQ(queryOn(pendrive / "copia.db", "SELECT COUNT(*) FROM docs"), "2");
  EXPECT_EQ(queryOn(pendrive / "copia.db", "PRAGMA quick_check"), "ok");
}

TEST_F(DiskFaultsTest, ARestoreWhoseSafetyCopyFailsRestoresNothing) {
  const fs::path copy = dir_.path() / "otra.db";
  {
    auto other = LocalDb::open(folder("origen"));
    other->commit({Op{"orgs/local", encodeDocument(Map{{"name", "Otra"}})}});
    vacuumInto(*other, copy);
  }
  const std::string rowsBefore = rowsInFile(file());
  disk_.failWrites(Fault::kFull, testing::contains("/copias/"), 4 * 1024);

  EXPECT_EQ(hostErrorOf([&] { restoreFrom(*db_, copy, clock_); }),
            std::string("No pude guardar la copia de seguridad antes de restaurar: ") + kDiskFull +
                ". No restauré nada.");
  disk_.heal();
  EXPECT_EQ(rowsInFile(file()), rowsBefore);
  EXPECT_EQ(entriesIn(dir_.path() / "copias"), std::vector<std::string>{});
  store_.commit({Write::set("orgs/local/notes/despues", Map{{"ok", true}})});
  EXPECT_EQ(db_->load().size(), 3u);
}

// Files this process writes may not grow past `bytes` while it lives: the disk fills up under
// every writer alike, SQLite's or the file copy's.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    previousHandler_ = signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, previousHandler_);
  }

 private:
  rlimit saved_{};
  sighandler_t previousHandler_;
};

TEST_F(DiskFaultsTest, RestoreWhoseCopyStopsHalfWayLeavesTheLiveDatabaseAsItWas) {
  const fs::path origin = folder("origen");
  fs::path copy = dir_.path() / "grande.db";
  {
    auto other = LocalDb::open(origin);
    std::vector<Op> ops;
    for (int i = 0; i < 200; ++i) {
      ops.push_back({"orgs/local/notes/" + std::to_string(i), encodeDocument(bigDocument(i))});
    }
    other->commit(ops);
    vacuumInto(*other, copy);
  }
  ASSERT_GT(fs::file_size(copy), 600u * 1024);
  const std::string rowsBefore = rowsInFile(file());

  std::string error;
  {
    FileSizeLimit limit(256 * 1024);
    error = hostErrorOf([&] { restoreFrom(*db_, copy, clock_); });
  }
  EXPECT_TRUE(error.starts_with("No pude preparar la copia: ")) << error;
  EXPECT_EQ(rowsInFile(file()), rowsBefore);
  EXPECT_EQ(queryOn(file(), "PRAGMA integrity_check"), "ok");
  EXPECT_FALSE(fs::exists(dir_.path() / "quelvo.db-restaurando"));
  // The live database is open again and takes the next commit.
  store_.commit({Write::set("orgs/local/notes/despues", Map{{"ok", true}})});
  EXPECT_EQ(db_->load().size(), 3u);
}

}  // namespace
}  // namespace quelvo
