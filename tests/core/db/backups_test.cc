/*
 * Makes daily copies of a live database, trims old ones, copies to a chosen file and restores from
 * a copy, all on real files in a temporary folder. A restore checks the copy, writes a safety copy
 * of the live data and then replaces the live file, so the tests break it at different points and
 * look at what is left. Names carry the dates: the daily copy uses the practice's local day and
 * the safety copy the Unix seconds, both taken from a fake clock. Errors are compared as the
 * Spanish messages shown to the user.
 */
#include "core/db/backups.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <stdexcept>

#include "db/db_test_support.h"
#include "db/faulty_vfs.h"
#include "testing/fake_clock.h"

namespace quelvo {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using std::chrono::March;
using testing::execOn;
using testing::hostErrorOf;
using testing::queryOn;
using testing::utcMillis;

// Keeps the order of `listBackups`: daily copies from the newest down, then the safety copies. A
// folder that does not exist gives an empty list, which tests use to show that no copy was made.
std::vector<std::string> namesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const BackupEntry& entry : listBackups(folder)) names.push_back(entry.name);
  return names;
}

// The whole database as path and data, sorted by path, so two states can be compared whatever
// order the rows were stored in.
std::map<std::string, std::string> rowsOf(LocalDb& db) {
  std::map<std::string, std::string> rows;
  for (DocRow& row : db.load()) rows.emplace(std::move(row.path), std::move(row.data));
  return rows;
}

TEST(BackupNamesTest, DailyCopyIsNamedForTheDateInThePracticeZone) {
  struct Case {
    int64_t millis;
    const char* name;
  };
  // The practice is three hours behind UTC, so its day changes at 03:00 UTC: one millisecond
  // earlier still belongs to 7 March. The other cases step back over a leap day, a change of
  // century and the epoch itself.
  const Case cases[] = {
      {utcMillis(2026y / March / 8, 2h + 30min), "quelvo-2026-03-07.db"},
      {utcMillis(2026y / March / 8, 3h - 1ms), "quelvo-2026-03-07.db"},
      {utcMillis(2026y / March / 8, 3h), "quelvo-2026-03-08.db"},
      {utcMillis(2024y / March / 1, 1h), "quelvo-2024-02-29.db"},
      {utcMillis(2000y / std::chrono::January / 1, 0h), "quelvo-1999-12-31.db"},
      {0, "quelvo-1969-12-31.db"},
  };
  for (const Case& c : cases) EXPECT_EQ(dailyCopyName(c.millis), c.name) << c.millis;
}

TEST(BackupNamesTest, SafetyCopyIsNamedForTheUnixSecondsWithoutShift) {
  // The 999 milliseconds are cut off, not rounded up.
  EXPECT_EQ(safetyCopyName(1772900000999), "antes-de-restaurar-1772900000.db");
}

// Holds an open database with one document in a temporary folder, and a clock at 02:30 UTC on 8
// March, which is 23:30 on 7 March at the practice. That is why the daily copy is named for the
// 7th.
class BackupsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    db_ = LocalDb::open(dir_.path());
    // One document is needed for the backups to run at all, since an empty database is not copied.
    db_->commit({Op{"orgs/local", "{\"name\":\"Consultorio\"}"}});
  }

  fs::path copias() const { return dir_.path() / "copias"; }
  // The files hold a single letter and are no databases. Listing and trimming go by name, so that
  // is enough.
  void addFiles(const std::vector<std::string>& names) {
    fs::create_directories(copias());
    for (const auto& name : names) testing::writeFile(copias() / name, "x");
  }
  // A Quelvo database at `file` holding one document, made through a LocalDb of its own.
  fs::path makeCopy(const std::string& name, const std::string& data) {
    // `LocalDb::open` takes a folder and names the file itself, so each copy needs a folder of its
    // own to keep its database apart from the live one.
    fs::path folder = dir_.path() / ("origen-" + name);
    fs::create_directory(folder);
    auto other = LocalDb::open(folder);
    other->commit({Op{"orgs/local", data}});
    fs::path file = dir_.path() / name;
    vacuumInto(*other, file);
    return file;
  }

  // Declared before `db_` so that it is destroyed after it: the database closes while its folder
  // is still there.
  testing::TempDir dir_;
  testing::FakeClock clock_{utcMillis(2026y / March / 8, 2h + 30min)};
  std::unique_ptr<LocalDb> db_;
};

TEST_F(BackupsTest, DailyBackupWritesTheDaysCopyOfTheDatabase) {
  dailyBackup(*db_, clock_);
  fs::path copy = copias() / "quelvo-2026-03-07.db";
  EXPECT_EQ(queryOn(copy, "SELECT data FROM docs WHERE path = 'orgs/local'"),
            "{\"name\":\"Consultorio\"}");
  EXPECT_EQ(queryOn(copy, "SELECT v FROM meta WHERE k = 'app'"), "quelvo");

  Info info = db_->info();
  ASSERT_EQ(info.backups.size(), 1u);
  // `info()` reads the same folder, so the new copy appears with its real size.
  EXPECT_EQ(info.backups[0].name, "quelvo-2026-03-07.db");
  EXPECT_EQ(info.backups[0].size, fs::file_size(copy));
}

TEST_F(BackupsTest, SecondStartOnTheSameDayKeepsTheCopyButStillTrims) {
  dailyBackup(*db_, clock_);
  // Changed after the first copy, so the text read back below tells whether the second start wrote
  // the copy anew.
  db_->commit({Op{"orgs/local", "{\"name\":\"Cambiado\"}"}});
  // Fourteen older names and the day's copy make fifteen, one more than is kept, so 1 February has
  // to go.
  addFiles({"quelvo-2026-02-01.db", "quelvo-2026-02-02.db", "quelvo-2026-02-03.db",
            "quelvo-2026-02-04.db", "quelvo-2026-02-05.db", "quelvo-2026-02-06.db",
            "quelvo-2026-02-07.db", "quelvo-2026-02-08.db", "quelvo-2026-02-09.db",
            "quelvo-2026-02-10.db", "quelvo-2026-02-11.db", "quelvo-2026-02-12.db",
            "quelvo-2026-02-13.db", "quelvo-2026-02-14.db"});
  clock_.advance(20 * 60 * 1000);  // 23:50 at UTC−3, still 7 March there

  dailyBackup(*db_, clock_);
  EXPECT_EQ(queryOn(copias() / "quelvo-2026-03-07.db", "SELECT data FROM docs"),
            "{\"name\":\"Consultorio\"}");
  std::vector<std::string> names = namesIn(copias());
  EXPECT_EQ(names.size(), 14u);
  EXPECT_EQ(names.front(), "quelvo-2026-03-07.db");
  EXPECT_EQ(names.back(), "quelvo-2026-02-02.db");
}

TEST_F(BackupsTest, RetentionKeepsTheFourteenHighestNames) {
  std::vector<std::string> daily;
  for (int day = 1; day <= 15; ++day) {
    daily.push_back("quelvo-2026-02-" + std::string(day < 10 ? "0" : "") + std::to_string(day) +
                    ".db");
  }
  addFiles(daily);
  // `notas.db` counts among the daily copies because of its ending, and sorts below every
  // "quelvo-" name, so it is trimmed. With the ending in capitals the file is neither listed nor
  // deleted.
  addFiles({"notas.db", "NOTAS.DB"});
  // Safety copies of restores count apart: the newest three stay, however old.
  addFiles({"antes-de-restaurar-1000000000.db", "antes-de-restaurar-1100000000.db",
            "antes-de-restaurar-1200000000.db", "antes-de-restaurar-1300000000.db"});

  dailyBackup(*db_, clock_);

  // Fourteen daily names remain: the new one and 15 down to 3 February. Of the four safety copies
  // the oldest goes.
  std::vector<std::string> kept = {"quelvo-2026-03-07.db"};
  for (int day = 15; day >= 3; --day) kept.push_back(daily[day - 1]);
  for (const char* safety : {"antes-de-restaurar-1300000000.db", "antes-de-restaurar-1200000000.db",
                             "antes-de-restaurar-1100000000.db"}) {
    kept.push_back(safety);
  }
  EXPECT_EQ(namesIn(copias()), kept);
  EXPECT_TRUE(fs::exists(copias() / "NOTAS.DB"));
  EXPECT_FALSE(fs::exists(copias() / "notas.db"));
  EXPECT_FALSE(fs::exists(copias() / "antes-de-restaurar-1000000000.db"));
}

// Fifteen daily copies are made and fourteen kept. The safety copy is counted apart, so it is the
// fifteenth name and comes last in the list.
TEST_F(BackupsTest, ARestoresSafetyCopyOutlivesTheNextFourteenDays) {
  clock_.set(1772990000500);
  restoreFrom(*db_, makeCopy("buena.db", "{\"name\":\"Buena\"}"), clock_);
  for (int day = 1; day <= 15; ++day) {
    clock_.advance(24 * 3600 * 1000);
    db_->commit({Op{"orgs/local/notes/" + std::to_string(day), "{}"}});
    dailyBackup(*db_, clock_);
  }
  const std::vector<std::string> names = namesIn(copias());
  EXPECT_EQ(names.size(), 15u);
  EXPECT_EQ(names.back(), "antes-de-restaurar-1772990000.db");
}

TEST_F(BackupsTest, EmptyDatabaseIsNeverCopiedNorTrimmed) {
  // An `Op` without data deletes the document, which leaves the database empty.
  db_->commit({Op{"orgs/local"}});
  std::vector<std::string> many;
  // Twenty names, six over the limit. All must stay, or an emptied database would push out copies
  // that still hold data. Only the names matter, so the 29th need not be a real date.
  for (int day = 10; day <= 29; ++day)
    many.push_back("quelvo-2026-02-" + std::to_string(day) + ".db");
  addFiles(many);

  dailyBackup(*db_, clock_);
  EXPECT_EQ(namesIn(copias()).size(), 20u);
  EXPECT_FALSE(fs::exists(copias() / "quelvo-2026-03-07.db"));
}

TEST_F(BackupsTest, DailyBackupGivesUpQuietly) {
  // A plain file where the folder should be, so the folder cannot be made. The backup must neither
  // throw nor remove that file.
  testing::writeFile(copias(), "no es una carpeta");
  dailyBackup(*db_, clock_);
  EXPECT_TRUE(fs::is_regular_file(copias()));

  fs::remove(copias());
  // An exception that leaves `withConnection` breaks the slot for good: later uses find the
  // database busy. Other tests use the same step to make a copy or a restore fail.
  EXPECT_ANY_THROW(db_->slot().withConnection([](Connection&) { throw std::runtime_error("x"); }));
  dailyBackup(*db_, clock_);
  EXPECT_TRUE(namesIn(copias()).empty());
}

TEST_F(BackupsTest, VacuumIntoReplacesAnExistingFile) {
  fs::path dest = dir_.path() / "Quelvo-copia-2026-03-07.db";
  testing::writeFile(dest, "contenido anterior");
  vacuumInto(*db_, dest);
  // The count can only be read if the old text was replaced by a real database.
  EXPECT_EQ(queryOn(dest, "SELECT COUNT(*) FROM docs"), "1");
}

TEST_F(BackupsTest, ACopyThatFailsKeepsTheFileItWouldHaveReplaced) {
  fs::path dest = dir_.path() / "Quelvo-copia-2026-03-07.db";
  testing::writeFile(dest, "contenido anterior");
  EXPECT_ANY_THROW(db_->slot().withConnection([](Connection&) { throw std::runtime_error("x"); }));
  // The copy fails before the destination is touched, so the old file is still whole.
  EXPECT_EQ(hostErrorOf([&] { vacuumInto(*db_, dest); }), "La base está ocupada.");
  std::ifstream kept(dest);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "contenido anterior");
}

TEST_F(BackupsTest, DestinationNameIsAFileNameNeverAUri) {
  fs::path previous = fs::current_path();
  // The name has to be passed as a relative path, since in front of a folder it would no longer
  // begin with "file:". The earlier folder is set again before anything is checked, because the
  // current folder belongs to the whole process.
  fs::current_path(dir_.path());
  std::string error = hostErrorOf([&] { vacuumInto(*db_, "file:copia.db?vfs=ninguno"); });
  fs::current_path(previous);
  EXPECT_EQ(error, "(no error)");
  // SQLite could read such a name as a URI with options. Here the file must exist under the full
  // name, question mark included.
  EXPECT_EQ(queryOn(dir_.path() / "file:copia.db?vfs=ninguno", "SELECT COUNT(*) FROM docs"), "1");
}

TEST_F(BackupsTest, BackupOntoAnUndeletableDestinationWritesNothing) {
  // A folder with something inside cannot be deleted in place of the copy.
  fs::path dest = dir_.path() / "ocupado.db";
  fs::create_directory(dest);
  testing::writeFile(dest / "adentro.txt", "x");

  std::string error = hostErrorOf([&] { vacuumInto(*db_, dest); });
  EXPECT_TRUE(error.starts_with("No pude reemplazar el archivo: ")) << error;
  // The system's own reason follows the fixed text, so the message must be longer than that text.
  EXPECT_GT(error.size(), std::string("No pude reemplazar el archivo: ").size());
  EXPECT_TRUE(fs::is_directory(dest));
  EXPECT_TRUE(fs::exists(dest / "adentro.txt"));
}

TEST_F(BackupsTest, BackupOntoTheLiveDatabaseIsRefusedAndChangesNothing) {
  fs::create_directory(dir_.path() / "sub");
  // Two detours to the live file: a link to the file itself and a link to its folder.
  fs::create_symlink(db_->file(), dir_.path() / "enlace.db");
  fs::create_symlink(dir_.path(), dir_.path() / "carpeta");
  const fs::path previous = fs::current_path();
  fs::current_path(dir_.path() / "sub");
  // The live file and the files SQLite keeps beside it, reached directly, through "..", through
  // links and by a relative path. Comparing the paths as text would miss the later ones, and
  // replacing any of these files could ruin the open database. The relative one works because the
  // current folder is `sub`.
  const std::vector<fs::path> destinations = {
      db_->file(),
      fs::path(db_->file()) += "-wal",
      fs::path(db_->file()) += "-shm",
      fs::path(db_->file()) += "-journal",
      dir_.path() / "sub" / ".." / "quelvo.db",
      dir_.path() / "enlace.db",
      dir_.path() / "carpeta" / "quelvo.db-wal",
      fs::path("..") / "quelvo.db",
  };
  for (const fs::path& dest : destinations) {
    EXPECT_EQ(hostErrorOf([&] { vacuumInto(*db_, dest); }),
              "No pude reemplazar el archivo: es la base de datos en uso.")
        << dest;
  }
  fs::current_path(previous);
  EXPECT_TRUE(fs::exists(db_->file()));
  // The `-journal` file did not exist before, so a refused copy must not have created it.
  EXPECT_FALSE(fs::exists(fs::path(db_->file()) += "-journal"));

  // Changes still reach the file and are read back by a fresh start.
  db_->commit({Op{"orgs/local/patients/1", "{}"}});
  // Closed first, so the rows are read from the file by a new `LocalDb` and not through the old
  // connection.
  db_.reset();
  EXPECT_EQ(rowsOf(*LocalDb::open(dir_.path())).size(), 2u);
}

TEST_F(BackupsTest, RestoreRefusesWhatIsNotACopyOfQuelvo) {
  // `make` is a function so that each file is created when its turn comes and its name is already
  // in the trace.
  struct Case {
    const char* name;
    std::function<fs::path()> make;
    const char* error;
  };
  const fs::path dir = dir_.path();
  const std::vector<Case> cases = {
      {"missing file", [&] { return dir / "no-existe.db"; }, "No pude abrir ese archivo."},
      {"not a database",
       [&] {
         // Long enough to be more than a header, yet with no SQLite header at the start.
         testing::writeFile(dir / "texto.db", std::string(2048, 'q'));
         return dir / "texto.db";
       },
       "Ese archivo no es una copia de Quelvo."},
      {"database without meta",
       [&] {
         execOn(dir / "sin-meta.db", "CREATE TABLE docs (path TEXT, data TEXT);");
         return dir / "sin-meta.db";
       },
       "Ese archivo no es una copia de Quelvo."},
      {"another program's database",
       [&] {
         // The table has the right shape, so only the value of `app` tells this database from a
         // copy.
         execOn(dir / "otra.db",
                "CREATE TABLE meta (k TEXT PRIMARY KEY, v TEXT NOT NULL);"
                "INSERT INTO meta VALUES ('app', 'otra');");
         return dir / "otra.db";
       },
       "Ese archivo no es una copia de Quelvo."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path src = c.make();
    EXPECT_EQ(hostErrorOf([&] { restoreFrom(*db_, src, clock_); }), c.error);
    EXPECT_EQ(hostErrorOf([&] { readCopy(src); }), c.error);  // the server's restore
    EXPECT_EQ(rowsOf(*db_),
              (std::map<std::string, std::string>{{"orgs/local", "{\"name\":\"Consultorio\"}"}}));
    // The refusal comes before the safety copy, so a wrong choice of file adds nothing to the
    // folder.
    EXPECT_TRUE(namesIn(copias()).empty());
  }
}

TEST_F(BackupsTest, ReadingACopyAnswersItsRowsInTheOrderItStoredThem) {
  // Stored as b and then a, so an answer sorted by path would differ. The later change to b must
  // show its new data without moving it to the end.
  db_->commit({Op{"orgs/local/patients/b", "{\"n\":1}"}, Op{"orgs/local/patients/a", "{}"}});
  db_->commit({Op{"orgs/local/patients/b", "{\"n\":2}"}});
  vacuumInto(*db_, dir_.path() / "copia.db");
  std::string text;
  for (const DocRow& row : readCopy(dir_.path() / "copia.db")) text += row.path + row.data + " ";
  EXPECT_EQ(text,
            "orgs/local{\"name\":\"Consultorio\"} orgs/local/patients/b{\"n\":2} "
            "orgs/local/patients/a{} ");

  // This program's meta without its documents is no copy to read documents from.
  execOn(dir_.path() / "sin-docs.db",
         "CREATE TABLE meta (k TEXT PRIMARY KEY, v TEXT NOT NULL);"
         "INSERT INTO meta VALUES ('app', 'quelvo');");
  EXPECT_EQ(hostErrorOf([&] { readCopy(dir_.path() / "sin-docs.db"); }),
            "Ese archivo no es una copia de Quelvo.");
}

TEST_F(BackupsTest, RestoreRefusesADamagedCopy) {
  // Enough rows for pages past the first; the last one's b-tree header is overwritten, as a
  // failing pen drive might leave it. Its first page, and with it `meta`, still read.
  fs::path folder = dir_.path() / "origen-dañada";
  fs::create_directory(folder);
  {
    auto other = LocalDb::open(folder);
    std::vector<Op> ops;
    // Forty notes of about 900 characters come to some 36,000 bytes, spread over several pages.
    for (int i = 0; i < 40; ++i) {
      ops.push_back(
          {"orgs/local/notes/" + std::to_string(i), "{\"n\":\"" + std::string(900, 'n') + "\"}"});
    }
    other->commit(ops);
    vacuumInto(*other, dir_.path() / "dañada.db");
  }
  const fs::path damaged = dir_.path() / "dañada.db";
  const int pageSize = std::stoi(queryOn(damaged, "PRAGMA page_size"));
  const auto size = static_cast<std::streamoff>(fs::file_size(damaged));
  {
    std::fstream file(damaged, std::ios::in | std::ios::out | std::ios::binary);
    // The file is a whole number of pages, so its size less one page is where the last page
    // starts.
    file.seekp(size - pageSize);
    file.write(std::string(12, '\x5A').data(), 12);
  }
  // Shows that the copy still passes for one of this program's, so the refusal below comes from
  // the check of its contents.
  EXPECT_EQ(queryOn(damaged, "SELECT v FROM meta WHERE k = 'app'"), "quelvo");

  const std::string error = hostErrorOf([&] { restoreFrom(*db_, damaged, clock_); });
  EXPECT_TRUE(error.starts_with("La copia está dañada y no la usé: ")) << error;
  EXPECT_GT(error.size(), std::string("La copia está dañada y no la usé: ").size());
  EXPECT_EQ(rowsOf(*db_),
            (std::map<std::string, std::string>{{"orgs/local", "{\"name\":\"Consultorio\"}"}}));
  // The damage is found before a safety copy is written.
  EXPECT_TRUE(namesIn(copias()).empty());
}

TEST_F(BackupsTest, RestoreOfAListedCopyWritesASafetyCopyFirst) {
  dailyBackup(*db_, clock_);
  // Added after the daily copy, so the restore must lose it in the live database and the safety
  // copy must keep it.
  db_->commit({Op{"orgs/local/patients/p1", "{\"dni\":\"30111222\"}"}});
  // The half second is cut off, which gives the 1772990000 in the name of the safety copy.
  clock_.set(1772990000500);

  restoreFrom(*db_, copias() / "quelvo-2026-03-07.db", clock_);

  EXPECT_EQ(rowsOf(*db_),
            (std::map<std::string, std::string>{{"orgs/local", "{\"name\":\"Consultorio\"}"}}));
  fs::path safety = copias() / "antes-de-restaurar-1772990000.db";
  EXPECT_EQ(queryOn(safety, "SELECT data FROM docs WHERE path = 'orgs/local/patients/p1'"),
            "{\"dni\":\"30111222\"}");
  // The reopened file is the live database again, with its settings.
  db_->commit({Op{"orgs/local/patients/p2", "{}"}});
  // The copy does not bring this mode along: the program sets it when it opens the file again.
  EXPECT_EQ(queryOn(dir_.path() / "quelvo.db", "PRAGMA journal_mode"), "wal");
  EXPECT_EQ(rowsOf(*db_).size(), 2u);
}

TEST_F(BackupsTest, FailedReopeningLeavesTheDatabaseClosedUntilAGoodRestore) {
  fs::path copy = makeCopy("otra.db", "{\"name\":\"Otra\"}");
  {
    testing::FaultyVfs disk;  // the live connection stays on the real disk
    // Only paths ending in "/quelvo.db" fail to open, so the copy, the safety copy and the file
    // being prepared can still be opened. The restore gets as far as opening the new live file and
    // fails there.
    disk.failOpens(testing::endsWith("/quelvo.db"));
    EXPECT_EQ(hostErrorOf([&] { restoreFrom(*db_, copy, clock_); }),
              "No pude reabrir la base: unable to open database file");
  }

  // With no connection left, each use says that the database is closed, which is a different
  // answer from a busy one.
  EXPECT_EQ(hostErrorOf([&] { db_->load(); }), "La base está cerrada.");
  EXPECT_EQ(hostErrorOf([&] { db_->commit({}); }), "La base está cerrada.");
  EXPECT_EQ(hostErrorOf([&] { vacuumInto(*db_, dir_.path() / "manual.db"); }),
            "La base está cerrada.");
  dailyBackup(*db_, clock_);
  // The paths and the list of copies need no open connection, so the user can still find a copy to
  // restore.
  Info info = db_->info();
  EXPECT_EQ(info.path, (dir_.path() / "quelvo.db").string());
  EXPECT_EQ(info.backupsDir, copias().string());
  // The name is the fixture's clock, 02:30 UTC on 8 March, in seconds. It is the only copy, since
  // the daily backup gave up on the closed database.
  EXPECT_EQ(namesIn(copias()), std::vector<std::string>{"antes-de-restaurar-1772937000.db"});
  EXPECT_EQ(info.backups.size(), 1u);

  // The faulty disk is gone with its block, so a restore can open the database again from the
  // closed state.
  restoreFrom(*db_, makeCopy("buena.db", "{\"name\":\"Buena\"}"), clock_);
  EXPECT_EQ(rowsOf(*db_),
            (std::map<std::string, std::string>{{"orgs/local", "{\"name\":\"Buena\"}"}}));
}

TEST_F(BackupsTest, FailedCopyKeepsTheLiveDataOpen) {
  fs::path good = makeCopy("buena.db", "{\"name\":\"Buena\"}");
  // The restore prepares the new file under this name. A folder with something inside cannot be
  // cleared away, so preparing fails while the live database is still open.
  fs::path staging = dir_.path() / "quelvo.db-restaurando";
  fs::create_directory(staging);
  testing::writeFile(staging / "adentro.txt", "x");

  std::string error = hostErrorOf([&] { restoreFrom(*db_, good, clock_); });
  EXPECT_TRUE(error.starts_with("No pude preparar la copia: ")) << error;
  EXPECT_EQ(rowsOf(*db_),
            (std::map<std::string, std::string>{{"orgs/local", "{\"name\":\"Consultorio\"}"}}));
  // Writing shows that the connection was never closed, not merely that the old rows can be read.
  db_->commit({Op{"orgs/local/patients/p1", "{}"}});
  EXPECT_EQ(rowsOf(*db_).size(), 2u);
}

// A copy is data, never code: its documents go into a database of the program's own making, and
// nothing else of the copy's file does — not a trigger that would undo the next PIN change, a
// view, another table, a setting or a row of `meta`.
// The program's own lookups are expression indexes over the documents' JSON: a copy of a file
// that has them is checked and restored like any other.
TEST_F(BackupsTest, CopiesWithTheProgramsOwnIndexesAreWhole) {
  // Added over a separate connection to the live file, so the copy made next carries the index as
  // well.
  execOn(db_->file(),
         "CREATE INDEX docs_by_day ON docs (json_extract(data, '$.localDate')) WHERE path LIKE "
         "'orgs/local/appointments/%'");
  const fs::path copy = dir_.path() / "con-indices.db";
  vacuumInto(*db_, copy);
  // An empty answer means that no damage was found.
  EXPECT_EQ(findCopyDamage(copy), "");
  restoreFrom(*db_, copy, clock_);
  EXPECT_EQ(rowsOf(*db_),
            (std::map<std::string, std::string>{{"orgs/local", "{\"name\":\"Consultorio\"}"}}));
}

TEST_F(BackupsTest, ACopyIsDataNeverCode) {
  const fs::path copy = makeCopy("con-trampa.db", "{\"name\":\"Trampa\"}");
  // The trigger would blank the document whenever a row of `docs` is updated. The view, the table,
  // the extra `meta` row and the version number are things a restore of the file as it is would
  // carry over.
  execOn(copy,
         "CREATE TRIGGER keep AFTER UPDATE ON docs BEGIN UPDATE docs SET data = '{}' WHERE "
         "path = 'orgs/local'; END; CREATE VIEW resumen AS SELECT path FROM docs; CREATE TABLE "
         "extra (x); INSERT INTO meta VALUES ('otro', '1'); PRAGMA user_version = 7;");
  // One line of text with the kind and name of everything in the schema, sorted by name so that
  // the order of creation does not count.
  const auto schemaOf = [](const fs::path& file) {
    return queryOn(file,
                   "SELECT group_concat(type || ' ' || name, ', ') FROM (SELECT type, name "
                   "FROM sqlite_schema ORDER BY name)");
  };
  testing::TempDir other;
  // A new database is the measure: after the restore the live schema must be just this one.
  const std::string fresh = schemaOf(LocalDb::open(other.path())->file());

  restoreFrom(*db_, copy, clock_);
  EXPECT_EQ(rowsOf(*db_),
            (std::map<std::string, std::string>{{"orgs/local", "{\"name\":\"Trampa\"}"}}));
  EXPECT_EQ(schemaOf(db_->file()), fresh);
  EXPECT_EQ(queryOn(db_->file(), "PRAGMA user_version"), "0");
  EXPECT_EQ(queryOn(db_->file(), "SELECT group_concat(k, ',') FROM meta"), "app,schema");
  // With the trigger in place this change would end up as '{}'. The database is then opened afresh
  // to see what reached the file.
  db_->commit({Op{"orgs/local", "{\"name\":\"Nuevo\"}"}});
  db_.reset();
  EXPECT_EQ(rowsOf(*LocalDb::open(dir_.path())),
            (std::map<std::string, std::string>{{"orgs/local", "{\"name\":\"Nuevo\"}"}}));
}

TEST_F(BackupsTest, ACopyWhoseDocumentsAreNotDocumentsIsRefused) {
  struct Case {
    const char* what;
    const char* sql;
    const char* answer;
  };
  // The first copy lacks a real `docs` table, so it is not taken for a copy at all. The others
  // have the table with one bad row each, and the message names that document.
  const Case cases[] = {
      {"a view in place of the documents",
       "ALTER TABLE docs RENAME TO d; CREATE VIEW docs AS SELECT path, data FROM d;",
       "Ese archivo no es una copia de Quelvo."},
      {"a document that is not JSON", "INSERT INTO docs (path, data) VALUES ('orgs/local/x', 'x');",
       "La copia está dañada y no la usé: el documento orgs/local/x no se puede leer."},
      {"a document that is a list", "INSERT INTO docs (path, data) VALUES ('orgs/local/x', '[1]');",
       "La copia está dañada y no la usé: el documento orgs/local/x no se puede leer."},
      {"a path with an empty segment", "INSERT INTO docs (path, data) VALUES ('orgs//x', '{}');",
       "La copia está dañada y no la usé: el documento orgs//x no se puede leer."},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The counter gives each case its own file and folder, because `makeCopy` builds both from the
    // name.
    const fs::path copy = makeCopy("mala-" + std::to_string(n++) + ".db", "{\"name\":\"Mala\"}");
    execOn(copy, c.sql);
    EXPECT_EQ(hostErrorOf([&] { restoreFrom(*db_, copy, clock_); }), c.answer);
    EXPECT_EQ(rowsOf(*db_),
              (std::map<std::string, std::string>{{"orgs/local", "{\"name\":\"Consultorio\"}"}}));
  }
  EXPECT_TRUE(namesIn(copias()).empty());
}

// The live file must hold the whole database before the copy goes in: a log it could not empty
// would be read as the new file's. The safety copy is made; the live data stay as they were.
TEST_F(BackupsTest, RestoreWhoseLogCannotBeEmptiedRestoresNothing) {
  const fs::path good = makeCopy("buena.db", "{\"name\":\"Buena\"}");
  // This commit goes to the write-ahead log, so the restore has something to empty into the main
  // file.
  db_->commit({Op{"orgs/local/patients/p1", "{}"}});
  sqlite3* reader = nullptr;
  ASSERT_EQ(sqlite3_open_v2(db_->file().c_str(), &reader, SQLITE_OPEN_READONLY, nullptr),
            SQLITE_OK);
  // `BEGIN` alone takes no lock in SQLite; the `SELECT` starts the read. While it stays open the
  // log cannot be reset, since the reader may still need it.
  ASSERT_EQ(sqlite3_exec(reader, "BEGIN; SELECT COUNT(*) FROM docs;", nullptr, nullptr, nullptr),
            SQLITE_OK);

  EXPECT_EQ(hostErrorOf([&] { restoreFrom(*db_, good, clock_); }),
            "No pude restaurar: la base está ocupada. No restauré nada.");
  // Closing the second connection ends its read, so the log can be emptied again.
  sqlite3_close(reader);
  EXPECT_EQ(rowsOf(*db_).size(), 2u);
  db_->commit({Op{"orgs/local/patients/p2", "{}"}});
  db_.reset();
  // The first document, the one from before the refused restore and the one from after it: nothing
  // in the log was lost.
  EXPECT_EQ(rowsOf(*LocalDb::open(dir_.path())).size(), 3u);
}

TEST_F(BackupsTest, RestoreOnABrokenLockLeavesTheLiveFileAlone) {
  fs::path good = makeCopy("buena.db", "{\"name\":\"Buena\"}");
  EXPECT_ANY_THROW(db_->slot().withConnection([](Connection&) { throw std::runtime_error("x"); }));

  EXPECT_EQ(hostErrorOf([&] { restoreFrom(*db_, good, clock_); }), "La base está ocupada.");
  // Read from the file over another connection, since the broken slot no longer lets `db_` answer.
  EXPECT_EQ(queryOn(dir_.path() / "quelvo.db", "SELECT data FROM docs"),
            "{\"name\":\"Consultorio\"}");
}

}  // namespace
}  // namespace quelvo
