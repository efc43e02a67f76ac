/*
 * Drives LocalDb on a real quelvo.db in a temporary folder, going in through commit and the lookup
 * calls and looking at the outcome from two sides. load and the scans show what the program sees,
 * while queryOn and execOn take the file's path to read its schema or to plant tables, rows and
 * triggers. Tests that need something in the file before it is opened make their own folder; the
 * rest share a fixture. The scan tests run the same cases before and after a lookup exists, since
 * a lookup may change how rows are found but not which.
 */
#include "core/db/local_db.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <functional>
#include <map>
#include <stdexcept>

#include "db/db_test_support.h"

namespace quelvo {
namespace {

namespace fs = std::filesystem;
using testing::execOn;
using testing::hostErrorOf;
using testing::queryOn;

// Leaves out the update stamp and the row order, so tests compare paths and data only. No row is
// lost in the map, because path is the table's primary key.
std::map<std::string, std::string> rowsOf(LocalDb& db) {
  std::map<std::string, std::string> rows;
  for (DocRow& row : db.load()) rows.emplace(std::move(row.path), std::move(row.data));
  return rows;
}

// The two differ only in the second member: a text writes the row, nullopt deletes it.
Op upsert(std::string path, std::string data) { return Op{std::move(path), std::move(data)}; }
Op remove(std::string path) { return Op{std::move(path), std::nullopt}; }

class LocalDbTest : public ::testing::Test {
 protected:
  void SetUp() override { db_ = LocalDb::open(dir_.path()); }
  fs::path file() const { return dir_.path() / "quelvo.db"; }

  // Declared before db_ so that it is destroyed after it: the database is closed while its folder
  // object still lives.
  testing::TempDir dir_;
  std::unique_ptr<LocalDb> db_;
};

TEST_F(LocalDbTest, NewFileGetsWalTablesAndMetaRows) {
  EXPECT_EQ(queryOn(file(), "PRAGMA journal_mode"), "wal");
  EXPECT_EQ(queryOn(file(), "SELECT v FROM meta WHERE k = 'app'"), "quelvo");
  EXPECT_EQ(queryOn(file(), "SELECT v FROM meta WHERE k = 'schema'"), "1");
  // Compared as text with the statement SQLite stored, so even a change of spacing in the CREATE
  // TABLE fails here.
  EXPECT_EQ(queryOn(file(), "SELECT sql FROM sqlite_schema WHERE name = 'docs'"),
            "CREATE TABLE docs (path TEXT PRIMARY KEY NOT NULL, data TEXT NOT NULL, updated "
            "INTEGER NOT NULL DEFAULT (strftime('%s','now')))");
  EXPECT_TRUE(db_->load().empty());
}

// A file that a restore of an earlier version filled with a copy's own triggers and views.
TEST(LocalDbOpenTest, TriggersAndViewsItDidNotWriteAreDroppedAtOpen) {
  testing::TempDir dir;
  const fs::path file = dir.path() / "quelvo.db";
  {
    // The block closes this connection before the file is tampered with, so the triggers below are
    // met by a fresh open.
    auto db = LocalDb::open(dir.path());
    db->keepContainsLookup("a", "t");
    db->keepContainsLookup("b", "t");
    db->commit({upsert("_auth/m1", R"({"pin":"nuevo"})"), upsert("a/1", R"({"t":["x"]})"),
                upsert("b/1", R"({"t":["x"]})")});
  }
  // The first trigger's name contains a double quote, written doubled here; a DROP that does not
  // double it again would be broken SQL.
  execOn(file,
         // puts an old PIN record back after every write
         "CREATE TRIGGER \"vuelve\"\"atras\" AFTER UPDATE ON docs BEGIN "
         "UPDATE docs SET data = '{\"pin\":\"viejo\"}' WHERE path = '_auth/m1'; END;"
         "CREATE VIEW todo AS SELECT * FROM docs;"
         // one of a lookup's own triggers, replaced under its name by one that keeps nothing
         "DROP TRIGGER \"docs_items:b:t:insert\";"
         "CREATE TRIGGER \"docs_items:b:t:insert\" AFTER INSERT ON docs BEGIN SELECT 1; END;");
  auto db = LocalDb::open(dir.path());
  // The inner query sorts the names before group_concat joins them. Only one trigger of b's lookup
  // was altered, yet its delete and update triggers must be gone as well: a lookup is kept whole
  // or dropped whole.
  EXPECT_EQ(queryOn(file,
                    "SELECT group_concat(name) FROM (SELECT name FROM sqlite_master WHERE "
                    "type IN ('trigger', 'view') ORDER BY name)"),
            "docs_items:a:t:delete,docs_items:a:t:insert,docs_items:a:t:update");
  // Its table goes with the triggers, since with nothing feeding it it would miss every later
  // write.
  EXPECT_EQ(queryOn(file, "SELECT count(*) FROM sqlite_master WHERE name = 'docs_items:b:t'"), "0");
  // _auth/m1 already has a row, so this write is the kind the planted update trigger would have
  // undone; a/2 is new and exercises the insert trigger that a's lookup kept.
  db->commit({upsert("_auth/m1", R"({"pin":"otro"})"), upsert("a/2", R"({"t":["x"]})")});
  EXPECT_EQ(rowsOf(*db)["_auth/m1"], R"({"pin":"otro"})");
  // One row from a/1, written before the reopening, and one from a/2, written after it.
  EXPECT_EQ(queryOn(file, "SELECT count(*) FROM \"docs_items:a:t\" WHERE item = 'x'"), "2");
  // The dropped lookup is made again, whole, when asked for.
  db->keepContainsLookup("b", "t");
  // b/1 was stored long before this call, so the count shows that making a lookup also fills it
  // from existing rows.
  EXPECT_EQ(queryOn(file, "SELECT count(*) FROM \"docs_items:b:t\" WHERE item = 'x'"), "1");
}

TEST_F(LocalDbTest, ACommitIsFlushedToTheDiskBeforeItIsAnswered) {
  // synchronous=FULL (2) on the program's own connection: what a commit answered survives a
  // power cut, not only a killed process.
  const int64_t synchronous = db_->slot().withConnection([](Connection& connection) {
    // The setting belongs to a connection and is not stored in the file, so asking through queryOn
    // would not tell what commits run with.
    Statement statement(connection, "PRAGMA synchronous");
    sqlite3_step(statement.get());
    return static_cast<int64_t>(sqlite3_column_int64(statement.get(), 0));
  });
  EXPECT_EQ(synchronous, 2);
}

// Opening leaves meta rows it finds as they are, even a lower schema number: '0' is not raised to
// the '1' a new file gets.
TEST(LocalDbOpenTest, ExistingFileKeepsItsMetaValues) {
  testing::TempDir dir;
  execOn(dir.path() / "quelvo.db",
         "CREATE TABLE meta (k TEXT PRIMARY KEY, v TEXT NOT NULL);"
         "INSERT INTO meta VALUES ('app', 'quelvo-viejo'), ('schema', '0');");
  auto db = LocalDb::open(dir.path());
  EXPECT_EQ(queryOn(dir.path() / "quelvo.db", "SELECT v FROM meta WHERE k = 'app'"),
            "quelvo-viejo");
  EXPECT_EQ(queryOn(dir.path() / "quelvo.db", "SELECT v FROM meta WHERE k = 'schema'"), "0");
}

TEST(LocalDbOpenTest, FileThatIsNotADatabaseFailsToOpen) {
  testing::TempDir dir;
  // The content matters: SQLite takes an empty file for a new database, while these bytes lack its
  // header.
  testing::writeFile(dir.path() / "quelvo.db", std::string(4096, 'x'));
  EXPECT_EQ(hostErrorOf([&] { LocalDb::open(dir.path()); }),
            "Error de la base local: file is not a database");
}

TEST_F(LocalDbTest, CommitAppliesOpsInOrder) {
  struct Case {
    const char* name;
    std::vector<Op> ops;
    std::map<std::string, std::string> rows;  // besides the seeded "a/1"
  };
  // Cases that name b/1 twice tell the order by what remains: write then delete leaves nothing,
  // whereas the reverse order would leave the row.
  const std::vector<Case> cases = {
      {"upsert then delete", {upsert("b/1", "{\"x\":1}"), remove("b/1")}, {}},
      {"delete then upsert", {remove("b/1"), upsert("b/1", "{\"x\":2}")}, {{"b/1", "{\"x\":2}"}}},
      {"later upsert wins", {upsert("b/1", "1"), upsert("b/1", "2")}, {{"b/1", "2"}}},
      {"deleting a missing path", {remove("nada/1")}, {}},
      {"empty list", {}, {}},
      {"text kept byte for byte",
       {upsert("b/1", "{\"nombre\":\"Peña, José\",\"nota\":\"\\\"ok\\\"\\n\"}")},
       {{"b/1", "{\"nombre\":\"Peña, José\",\"nota\":\"\\\"ok\\\"\\n\"}"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears what the previous case left and puts a/1 back, so the cases do not depend on each
    // other.
    db_->commit({remove("b/1"), remove("nada/1"), upsert("a/1", "{}")});
    db_->commit(c.ops);
    std::map<std::string, std::string> expected = c.rows;
    expected.emplace("a/1", "{}");
    EXPECT_EQ(rowsOf(*db_), expected);
  }
}

TEST_F(LocalDbTest, OpWithoutDataDeletesTheRow) {
  db_->commit({upsert("a/1", "{}"), upsert("a/2", "{}")});
  // The data member is left out and defaults to nullopt, so an Op built from a path alone is a
  // delete, not an empty write.
  db_->commit({Op{"a/1"}});
  EXPECT_EQ(rowsOf(*db_), (std::map<std::string, std::string>{{"a/2", "{}"}}));
}

TEST_F(LocalDbTest, FailingThirdOpLeavesTheFirstTwoUnapplied) {
  db_->commit({upsert("a/1", "viejo")});
  // RAISE(ABORT) undoes only the failing statement and leaves the transaction open, so the two
  // earlier ops vanish only if commit itself rolls back.
  execOn(file(),
         "CREATE TRIGGER refuse BEFORE INSERT ON docs WHEN NEW.path = 'mal/1' "
         "BEGIN SELECT RAISE(ABORT, 'rechazado'); END;");

  EXPECT_EQ(hostErrorOf([&] {
              db_->commit({upsert("a/1", "nuevo"), upsert("a/2", "{}"), upsert("mal/1", "{}"),
                           upsert("a/3", "{}")});
            }),
            "Error de la base local: rechazado");
  // a/1 is back at its old text, a/2 is gone, and a/3, which came after the failure, was not
  // written either.
  EXPECT_EQ(rowsOf(*db_), (std::map<std::string, std::string>{{"a/1", "viejo"}}));

  // The failed transaction is over: the next commit stands on its own.
  db_->commit({upsert("a/2", "{}")});
  // Read by the file's path rather than with load(), which would also show a row of a transaction
  // still open on db_'s connection.
  EXPECT_EQ(queryOn(file(), "SELECT data FROM docs WHERE path = 'a/2'"), "{}");
}

TEST_F(LocalDbTest, WritesStampTheRowWithTheCurrentSecond) {
  int64_t before = std::time(nullptr);
  db_->commit({upsert("a/1", "{}")});
  int64_t updated = std::stoll(queryOn(file(), "SELECT updated FROM docs WHERE path = 'a/1'"));
  // The second can turn during the commit, so the stamp is held between two clock readings instead
  // of being matched to one.
  EXPECT_GE(updated, before);
  EXPECT_LE(updated, std::time(nullptr));
}

TEST_F(LocalDbTest, InfoReportsTheFileAndFolders) {
  Info info = db_->info();
  EXPECT_EQ(info.path, file().string());
  EXPECT_EQ(info.dir, dir_.path().string());
  EXPECT_EQ(info.backupsDir, (dir_.path() / "copias").string());
  // Asking for the backups folder's path must not create it.
  EXPECT_FALSE(fs::exists(dir_.path() / "copias"));
  // The size is that of the main file alone; what still sits in the WAL is not counted.
  EXPECT_EQ(info.size, fs::file_size(file()));
  EXPECT_GT(info.size, 0u);
  EXPECT_TRUE(info.backups.empty());
}

TEST_F(LocalDbTest, InfoSizeIsZeroWhenTheFileCannotBeRead) {
  // The connection stays open while the name disappears, so info() has nothing to measure at the
  // path and must answer zero rather than throw.
  fs::remove(file());
  EXPECT_EQ(db_->info().size, 0u);
}

TEST(LocalDbInfoTest, RelativeDataFolderIsReportedInFull) {
  testing::TempDir dir;
  fs::path previous = fs::current_path();
  fs::current_path(dir.path());
  fs::create_directory("datos");
  auto db = LocalDb::open("datos");
  // Goes back before info() is asked: a relative path resolved only then would point into the
  // wrong folder. The working directory is also shared by the whole process.
  fs::current_path(previous);
  EXPECT_EQ(db->info().path, (dir.path() / "datos" / "quelvo.db").string());
}

TEST_F(LocalDbTest, BrokenLockRefusesTheConnectionButNotInfo) {
  // An exception that leaves the callback marks the slot as broken, because the connection may
  // have been abandoned halfway; later calls that need it are refused. info() still answers.
  EXPECT_THROW(
      db_->slot().withConnection([](Connection&) { throw std::logic_error("falla a mitad"); }),
      std::logic_error);
  EXPECT_EQ(hostErrorOf([&] { db_->load(); }), "La base está ocupada.");
  EXPECT_EQ(hostErrorOf([&] { db_->commit({upsert("a/1", "{}")}); }), "La base está ocupada.");
  EXPECT_EQ(queryOn(file(), "SELECT COUNT(*) FROM docs"), "0");
  EXPECT_EQ(db_->info().path, file().string());
}

// The paths scanEqual visits, sorted.
std::vector<std::string> pathsHolding(LocalDb& db, std::string_view field, std::string_view text) {
  std::vector<std::string> paths;
  // Answering true lets the scan go on to the next row.
  db.scanEqual("a", field, text, [&](int64_t, std::string_view path, std::string_view) {
    paths.emplace_back(path);
    return true;
  });
  std::sort(paths.begin(), paths.end());
  return paths;
}

TEST_F(LocalDbTest, ScanEqualAnswersTheSameWithAndWithoutItsLookup) {
  db_->commit(
      {upsert("a/1", R"({"day":"2026-01-02","n":1})"), upsert("a/2", R"({"day":"2026-01-03"})"),
       upsert("a/3", R"({"day":"2026-01-02","m":{"x":"k"}})"), upsert("a/4", R"({"day":2026})"),
       upsert("a/5", "{no es JSON"), upsert("a/6", R"({"m":{"x":"k"},"day":"2026"})"),
       upsert("a/3/sub/1", R"({"day":"2026-01-02"})"), upsert("ab/1", R"({"day":"2026-01-02"})"),
       upsert("a-b/1", R"({"a-b":"k"})")});
  const struct {
    std::string_view field;
    std::string_view text;
    std::vector<std::string> paths;
  } cases[] = {
      {"day", "2026-01-02", {"a/1", "a/3"}},  // not the sub-collection's, nor the neighbour's
      {"day", "2026", {"a/6"}},               // a number is no text
      {"m.x", "k", {"a/3", "a/6"}},
      {"day", "2027-01-01", {}},
      {"a-b", "k", {}},  // a name the lookup's SQL may not hold: read without one
  };
  // The round without lookups has to come first, as a lookup once made stays in the file.
  for (bool kept : {false, true}) {
    if (kept) {
      for (std::string_view field : {"day", "m.x", "a-b"}) db_->keepLookup("a", field);
    }
    for (const auto& c : cases) {
      EXPECT_EQ(pathsHolding(*db_, c.field, c.text), c.paths) << c.field << " " << kept;
    }
  }
  // Index names carry the field but not the collection, and a-b has left none: keepLookup passes
  // over a name it cannot use without failing.
  EXPECT_EQ(queryOn(file(),
                    "SELECT group_concat(name) FROM sqlite_master WHERE type = 'index' "
                    "AND name LIKE 'docs_by_%' ORDER BY name"),
            "docs_by_day,docs_by_m.x");
  // The lookup follows later writes, damaged texts among them.
  db_->commit({upsert("a/7", R"({"day":"2026-01-02"})"), upsert("a/1", "[1,"), remove("a/3")});
  // Of the earlier matches, a/1 is now damaged and a/3 removed, which leaves the new a/7.
  EXPECT_EQ(pathsHolding(*db_, "day", "2026-01-02"), std::vector<std::string>{"a/7"});
}

std::vector<std::string> pathsContaining(LocalDb& db, bool byDefault, std::string_view collection,
                                         std::string_view field, std::string_view text) {
  std::vector<std::string> paths;
  const RowVisitor take = [&](int64_t, std::string_view path, std::string_view) {
    paths.emplace_back(path);
    return true;
  };
  if (byDefault) {
    // The qualified name bypasses virtual dispatch and runs the base class's own scan on the same
    // database, so both ways can be held to the same answer.
    db.StoreBackend::scanContains(collection, field, text, take);
  } else {
    db.scanContains(collection, field, text, take);
  }
  std::sort(paths.begin(), paths.end());
  return paths;
}

TEST_F(LocalDbTest, ScanContainsAnswersTheSameWithAndWithoutItsLookup) {
  // a/2 lists "an" twice but must be visited once. In a/4 the text sits only inside a nested
  // object and a nested array, which do not count. a/7 spells its ñ as a JSON escape, so it
  // matches the UTF-8 text only once decoded.
  db_->commit({upsert("a/1", R"({"t":["ana","an","pe"]})"),
               upsert("a/2", R"({"t":["an","an"],"m":{"t":["x"]}})"),
               upsert("a/3", R"({"t":"an"})"), upsert("a/4", R"({"t":[1,"1",{"a":"an"},["an"]]})"),
               upsert("a/5", "{no es JSON"), upsert("a/6", R"({"t":{"x":"an"}})"),
               upsert("a/7", R"({"t":["a\u00f1o"]})"), upsert("a/1/s/1", R"({"t":["an"]})"),
               upsert("ab/1", R"({"t":["an"]})"), upsert("a-b/1", R"({"t":["an"]})")});
  const struct {
    std::string_view collection;
    std::string_view field;
    std::string_view text;
    std::vector<std::string> paths;
  } cases[] = {
      // Not a text that is no array element, nor the sub-collection's, nor the neighbour's.
      {"a", "t", "an", {"a/1", "a/2"}},
      {"a", "t", "1", {"a/4"}},  // a number is no text
      {"a", "m.t", "x", {"a/2"}},
      {"a", "t", "a\xc3\xb1o", {"a/7"}},
      {"a", "t", "nadie", {}},
      {"a-b", "t", "an", {"a-b/1"}},
      // Names the lookup's SQL may not hold: read without one.
      {"a b", "t", "an", {}},
      {"a", "t-x", "an", {}},
  };
  for (bool kept : {false, true}) {
    if (kept) {
      for (const auto& c : cases) db_->keepContainsLookup(c.collection, c.field);
      db_->keepContainsLookup("a", "t");  // found made: nothing twice
    }
    for (const auto& c : cases) {
      for (bool byDefault : {false, true}) {
        EXPECT_EQ(pathsContaining(*db_, byDefault, c.collection, c.field, c.text), c.paths)
            << c.field << " " << c.text << " " << kept << byDefault;
      }
    }
  }
  // A hyphen passes in a collection but not in a field, so a-b has a table and t-x has none.
  EXPECT_EQ(queryOn(file(),
                    "SELECT group_concat(name) FROM (SELECT name FROM sqlite_master WHERE "
                    "type = 'table' AND name LIKE 'docs_items%' ORDER BY name)"),
            "docs_items:a-b:t,docs_items:a:m.t,docs_items:a:t");
  // One row per array element, not per document: one from a/1 and two from a/2.
  EXPECT_EQ(queryOn(file(), "SELECT count(*) FROM \"docs_items:a:t\" WHERE item = 'an'"), "3");
  // The lookup follows later writes, damaged texts among them; a failed write leaves it as it was.
  db_->commit({upsert("a/8", R"({"t":["an","zz"]})"), upsert("a/1", "[1,"), remove("a/2"),
               upsert("a/4", R"({"t":["an"]})")});
  execOn(file(),
         "CREATE TRIGGER refuse BEFORE INSERT ON docs WHEN NEW.path = 'mal/1' "
         "BEGIN SELECT RAISE(ABORT, 'rechazado'); END;");
  // By the time the third op fails, a/9 has gained an "an" and a/4 has lost its own, so a lookup
  // left out of the rollback would show both changes.
  EXPECT_EQ(hostErrorOf([&] {
              db_->commit({upsert("a/9", R"({"t":["an"]})"), upsert("a/4", R"({"t":[]})"),
                           upsert("mal/1", "{}")});
            }),
            "Error de la base local: rechazado");
  for (bool byDefault : {false, true}) {
    EXPECT_EQ(pathsContaining(*db_, byDefault, "a", "t", "an"),
              (std::vector<std::string>{"a/4", "a/8"}));
  }
}

}  // namespace
}  // namespace quelvo
