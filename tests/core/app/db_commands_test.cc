/*
 * Runs the commands that describe, save and restore the database, and the insurer report, against
 * a real file in a temporary folder. A test keeps a path in `services.fileChoices`, passes the
 * token it gets back as the argument, then looks at the reply, the folders and the rows of `db_`.
 * Access is decided from members in a separate memory backend, so replacing the database does not
 * change who may call. A successful restore clears `services.store` and signs the pages out, so a
 * test that goes on has to open a new store and sign in again.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "core/app/command_table.h"
#include "core/app/commands.h"
#include "core/app/file_choices.h"
#include "core/db/local_db.h"
#include "core/store/memory_backend.h"
#include "core/store/store.h"
#include "db/db_test_support.h"
#include "testing/command_fixture.h"
#include "testing/fake_clock.h"
#include "testing/json_fields.h"

namespace quelvo::app {
namespace {

namespace fs = std::filesystem;

// A data folder with its database, and the store open on two members of a memory backend.
struct DataFolder : public ::testing::Test {
  // Declared before `db_`, which opens inside it: members are built in this order and destroyed in
  // reverse, so the database goes before its folder.
  quelvo::testing::TempDir dir_;
  quelvo::testing::TempDir elsewhere_;  // a folder of the person's, outside the data folder
  quelvo::testing::FakeClock clock;
  std::unique_ptr<LocalDb> db_ = LocalDb::open(dir_.path());
  MemoryBackend backend{{{"orgs/local/members/admin", R"({"active":true,"role":"ADMIN"})"},
                         {"orgs/local/members/sec", R"({"active":true,"role":"SECRETARIA"})"}}};
};

class DbCommandsTest : public CommandsOver<DataFolder> {
 protected:
  DbCommandsTest() {
    // The one document that the later row counts start from.
    db_->commit({Op{"orgs/local", "{}"}});
    services.db = db_.get();
    services.store = std::make_shared<Store>(clock);
    services.store->open(backend);
    addDbCommands(*table);
  }

  // The file as a dialog of the program would hand it over: its one-time token for `use`.
  std::string chosen(const fs::path& path, FileUse use) {
    return services.fileChoices.keep(path, use, clock.nowMillis());
  }
  std::string pathArg(const char* key, const fs::path& path) {
    // The use is taken from the key: `dest` means saving a copy, anything else opening one. A
    // report also has a `dest` but needs another use, which reportArg() gives it.
    const FileUse use = std::string(key) == "dest" ? FileUse::kSaveCopy : FileUse::kOpenCopy;
    return std::string("{\"") + key + "\":\"" + chosen(path, use) + "\"}";
  }
  std::string reportArg(const fs::path& path) {
    return R"({"month":"2026-03","dest":")" + chosen(path, FileUse::kSaveReport) + "\"}";
  }
  fs::path copias() const { return dir_.path() / "copias"; }
};

TEST_F(DbCommandsTest, InfoAnswersTheRecordWithoutSignIn) {
  fs::create_directories(copias());
  // Two bytes that are no database still count as a listed copy, with size 2.
  quelvo::testing::writeFile(copias() / "notas.db", "12");
  std::string dir = dir_.path().string();
  EXPECT_EQ(quelvo::testing::answerFields(
                call("db_info", ""), {"path", "dir", "size", "backupsDir", "backups", "server"}),
            "{\"path\":\"" + dir + "/quelvo.db\",\"dir\":\"" + dir +
                "\",\"size\":" + std::to_string(fs::file_size(dir_.path() / "quelvo.db")) +
                ",\"backupsDir\":\"" + dir + "/copias\",\"backups\":[{\"name\":\"notas.db\"," +
                "\"size\":2,\"modified\":" + std::to_string(db_->info().backups[0].modified) +
                "}],\"server\":null}");
}

TEST_F(DbCommandsTest, BackupAndRestoreAreForAdministrationOnly) {
  fs::path dest = elsewhere_.path() / "copia.db";
  EXPECT_EQ(call("db_backup", pathArg("dest", dest)),
            R"({"error":{"code":"permission-denied","message":"Ingresá con tu PIN."}})");
  page.memberId = "sec";
  const std::string refused =
      R"({"error":{"code":"permission-denied","message":"Solo Administración maneja las copias de la base."}})";
  // The tokens are good, so the refusal comes from the role; the file to restore does not even
  // exist, and the reply does not say so.
  EXPECT_EQ(call("db_backup", pathArg("dest", dest)), refused);
  EXPECT_EQ(call("db_restore", pathArg("src", dest)), refused);
  EXPECT_FALSE(fs::exists(dest));
  EXPECT_FALSE(fs::exists(copias()));
}

TEST_F(DbCommandsTest, MissingOrBadPathsAreRefusedBeforeAnythingIsTouched) {
  page.memberId = "admin";
  for (const char* name : {"db_backup", "db_restore"}) {
    const std::string key = name == std::string("db_backup") ? "dest" : "src";
    // Key missing, empty text, number, null and list. Only the start of the message is compared,
    // so one loop serves both commands.
    for (const std::string& args :
         {std::string("{}"), "{\"" + key + "\":\"\"}", "{\"" + key + "\":3}",
          "{\"" + key + "\":null}", "{\"" + key + "\":[\"a.db\"]}"}) {
      std::string reply = call(name, args);
      EXPECT_TRUE(reply.starts_with(R"({"error":{"code":"invalid-argument","message":"Indicá)"))
          << name << " " << args << " " << reply;
    }
  }
  EXPECT_FALSE(fs::exists(copias()));
  EXPECT_EQ(db_->load().size(), 1u);
}

TEST_F(DbCommandsTest, AdministratorSavesAndRestoresACopy) {
  page.memberId = "admin";
  fs::path dest = elsewhere_.path() / "Quelvo-copia-2026-03-07.db";
  EXPECT_EQ(call("db_backup", pathArg("dest", dest)), R"({"ok":null})");
  // Written after the copy was made, so the restore has to drop it; if it stayed, the count below
  // would be four.
  db_->commit({Op{"orgs/local/patients/p1", "{}"}});

  EXPECT_EQ(call("db_restore", pathArg("src", dest)), R"({"ok":null})");
  // The copy's one document, and its activity record saying it was restored: entry and head.
  EXPECT_EQ(db_->load().size(), 3u);
  bool restoredEntry = false;
  for (const DocRow& row : db_->load()) {
    restoredEntry =
        restoredEntry || (row.path.starts_with("orgs/local/activityLog/999999999999-") &&
                          row.data.find(R"("action":"data.restore")") != std::string::npos &&
                          row.data.find(R"("memberId":"admin")") != std::string::npos);
  }
  EXPECT_TRUE(restoredEntry);
  EXPECT_TRUE(fs::exists(copias() / "antes-de-restaurar-1772900000.db"));

  // A restore signs everybody out and the page boots again: the administrator comes back.
  services.store = std::make_shared<Store>(clock);
  services.store->open(backend);
  page.memberId = "admin";
  EXPECT_EQ(call("db_restore", pathArg("src", elsewhere_.path() / "no-existe.db")),
            R"({"error":{"message":"No pude abrir ese archivo."}})");
}

// A file reaches these commands only as the token a dialog gave for that use, once.
TEST_F(DbCommandsTest, APathOrATokenOfAnotherUseIsRefused) {
  page.memberId = "admin";
  const fs::path dest = elsewhere_.path() / "copia.db";
  const std::string again = R"({"error":{"code":"invalid-argument","message":"Elegí el )"
                            R"(archivo de nuevo con el botón del programa."}})";
  EXPECT_EQ(call("db_backup", "{\"dest\":\"" + dest.string() + "\"}"), again);
  // The same path, but chosen for a report: the token's use has to match the command.
  const std::string forReport = chosen(dest, FileUse::kSaveReport);
  EXPECT_EQ(call("db_backup", "{\"dest\":\"" + forReport + "\"}"), again);
  const std::string token = chosen(dest, FileUse::kSaveCopy);
  EXPECT_EQ(call("db_backup", "{\"dest\":\"" + token + "\"}"), R"({"ok":null})");
  EXPECT_EQ(call("db_backup", "{\"dest\":\"" + token + "\"}"), again);
  EXPECT_EQ(call("db_restore", "{\"src\":\"" + token + "\"}"), again);
  // Ten minutes after the dialog the choice has lapsed.
  const std::string late = chosen(dest, FileUse::kOpenCopy);
  // Moves the clock one millisecond past the lifetime, counted from the moment chosen() kept the
  // path.
  clock.advance(FileChoices::kLifetimeMillis + 1);
  EXPECT_EQ(call("db_restore", "{\"src\":\"" + late + "\"}"), again);
  EXPECT_FALSE(fs::exists(copias()));
}

// Into the data folder only the program's own copies go, in "copias"; reports never.
TEST_F(DbCommandsTest, NothingIsWrittenIntoTheDataFolderButCopies) {
  addReportCommands(*table);
  page.memberId = "admin";
  quelvo::testing::writeFile(dir_.path() / "servidor.json", "{}");
  // An existing file, a new name, and a path that leaves the other temporary folder through `..`
  // and comes back into the data folder: the place a path leads to counts, not its spelling.
  for (const fs::path& dest : {dir_.path() / "servidor.json", dir_.path() / "otra.db",
                               elsewhere_.path() / ".." / dir_.path().filename() / "x.db"}) {
    EXPECT_EQ(call("db_backup", pathArg("dest", dest)),
              R"({"error":{"message":"No guardo copias en la carpeta de datos de Quelvo, salvo )"
              R"(en «copias». Elegí otra carpeta."}})")
        << dest;
  }
  for (const fs::path& dest : {dir_.path() / "servidor.json", copias() / "quelvo-2026-03-07.db",
                               dir_.path() / "informe.csv"}) {
    EXPECT_EQ(call("exportInsurerReport", reportArg(dest)),
              R"({"error":{"message":"No guardo informes en la carpeta de datos de Quelvo. )"
              R"(Elegí otra carpeta."}})")
        << dest;
  }
  std::ifstream kept(dir_.path() / "servidor.json");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "{}");
  fs::create_directories(copias());
  EXPECT_EQ(call("db_backup", pathArg("dest", copias() / "a-mano.db")), R"({"ok":null})");
  // One of the listed copies restores by its name; nothing else in the folder does.
  EXPECT_EQ(call("db_restore", R"({"copy":"../quelvo.db"})"),
            R"({"error":{"message":"Esa copia ya no está en la carpeta de copias."}})");
  // Naming a listed copy and a file at once is refused, though the copy exists; its name alone,
  // without a token, is enough below.
  EXPECT_EQ(call("db_restore", R"({"copy":"a-mano.db","src":"x"})"),
            R"({"error":{"code":"invalid-argument",)"
            R"("message":"Indicá el archivo de la copia que querés restaurar."}})");
  EXPECT_EQ(call("db_restore", R"({"copy":"a-mano.db"})"), R"({"ok":null})");
}

TEST_F(DbCommandsTest, RestoringSignsEveryPageOutForGoodAndDropsTheOldData) {
  fs::path copy = elsewhere_.path() / "copia.db";
  page.memberId = "admin";
  ASSERT_EQ(call("db_backup", pathArg("dest", copy)), R"({"ok":null})");

  // Another window of the program, signed in as someone else, with a live subscription.
  identity::PageSession other;
  other.memberId = other.signedInHere = "sec";
  bool otherWatchEnded = false;
  // Stands for a subscription: the restore ends it by calling this function, which raises the
  // flag.
  other.watches[1] = [&otherWatchEnded] { otherWatchEnded = true; };
  std::vector<std::string> pushes;
  other.push = [&pushes](const std::string& json) { pushes.push_back(json); };
  services.pages = {&page, &other};
  page.signedInHere = "admin";

  ASSERT_EQ(call("db_restore", pathArg("src", copy)), R"({"ok":null})");
  // The loop variable hides the fixture's `page`, but the list after the colon is evaluated
  // outside its scope, so `&page` there is still the fixture's.
  for (identity::PageSession* page : {&page, &other}) {
    EXPECT_EQ(page->memberId, "");
    EXPECT_EQ(page->signedInHere, "");  // so a reload cannot restore anyone without a PIN
  }
  EXPECT_TRUE(otherWatchEnded);
  // Exactly one message: the other window is told once that it has no user.
  EXPECT_EQ(pushes, std::vector<std::string>{R"({"type":"user","user":null})"});
  EXPECT_EQ(services.store, nullptr);
}

TEST_F(DbCommandsTest, AFailedRestoreSignsNobodyOut) {
  page.memberId = page.signedInHere = "admin";
  // The file exists, unlike the missing one in an earlier test, but its content is refused before
  // anyone is signed out.
  quelvo::testing::writeFile(elsewhere_.path() / "notas.db", "no soy una base");
  EXPECT_EQ(call("db_restore", pathArg("src", elsewhere_.path() / "notas.db")),
            R"({"error":{"message":"Ese archivo no es una copia de Quelvo."}})");
  EXPECT_EQ(page.memberId, "admin");
  EXPECT_NE(services.store, nullptr);
}

TEST_F(DbCommandsTest, BackupOntoTheLiveFileIsRefused) {
  page.memberId = "admin";
  // The path passes through `copias` but ends at the live file, so the exception for copies does
  // not apply.
  EXPECT_EQ(call("db_backup", pathArg("dest", dir_.path() / "copias" / ".." / "quelvo.db")),
            R"({"error":{"message":"No guardo copias en la carpeta de datos de Quelvo, salvo )"
            R"(en «copias». Elegí otra carpeta."}})");
  db_->commit({Op{"orgs/local/patients/p1", "{}"}});
  EXPECT_EQ(db_->load().size(), 2u);
}

// The insurer report's file goes wherever the save dialog says, except into the data folder.
TEST_F(DbCommandsTest, AReportIsNeverWrittenOverTheLiveDatabase) {
  addReportCommands(*table);
  // The SECRETARIA role is enough for reports, so the refusals below come from the destination.
  page.memberId = "sec";
  const fs::path live = db_->file();
  const auto size = fs::file_size(live);
  // The live file, its name with `-wal` added, and the live file again by a detour through
  // `copias`.
  for (const fs::path& dest : {live, fs::path(live.string() + "-wal"),
                               live.parent_path() / "copias" / ".." / live.filename()}) {
    EXPECT_EQ(call("exportInsurerReport", reportArg(dest)),
              R"({"error":{"message":"No guardo informes en la carpeta de datos de Quelvo. )"
              R"(Elegí otra carpeta."}})")
        << dest;
  }
  EXPECT_EQ(fs::file_size(live), size);
  EXPECT_EQ(db_->load().size(), 1u);

  const fs::path file = elsewhere_.path() / "informe.csv";
  // The database holds no visits, so the count is 0, but the file is still written with its
  // header.
  EXPECT_EQ(quelvo::testing::answerFields(call("exportInsurerReport", reportArg(file)),
                                          {"path", "visits"}),
            R"({"path":")" + file.string() + R"(","visits":0})");
  std::ifstream in(file, std::ios::binary);
  std::string header;
  std::getline(in, header);
  // rfind with position 0 can match just at the start, so this tests a prefix: the three bytes of
  // the UTF-8 byte order mark, then the first column's name. The last escape ends before `O`,
  // which is no hex digit.
  EXPECT_EQ(header.rfind("\xEF\xBB\xBFObra social;", 0), 0u) << header;
}

}  // namespace
}  // namespace quelvo::app
