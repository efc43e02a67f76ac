// Restoring a copy with the data on a server, and the change rows the server trims: the copy
// replaces the server's documents in one transaction, and every computer that cannot catch up
// through change rows (a restore, or rows trimmed past it) signs its pages out and loads again.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/app/background_work.h"
#include "core/app/command_table.h"
#include "core/app/commands.h"
#include "core/app/services.h"
#include "core/base/store_error.h"
#include "core/db/backups.h"
#include "core/db/local_db.h"
#include "core/db/server_backend.h"
#include "core/db/server_copies.h"
#include "core/identity/page_session.h"
#include "core/store/json.h"
#include "core/store/store.h"
#include "db/db_test_support.h"
#include "server_test_support.h"
#include "testing/command_fixture.h"
#include "testing/fake_clock.h"

namespace quelvo {
namespace {

namespace fs = std::filesystem;
using testing::namesIn;
using testing::rowsText;

constexpr char kSignedOut[] = R"({"type":"user","user":null})";
constexpr char kReload[] = R"({"type":"reload"})";

std::string json(const Store& store, std::string_view path) {
  DocumentPtr doc = store.get(path);
  return doc ? encodeDocument(*doc) : "missing";
}

std::unique_ptr<LocalDb> openIn(const fs::path& dir) {
  fs::create_directories(dir);
  return LocalDb::open(dir);
}

// What one computer of the practice holds below its command table: its data folder and its
// connection, on the test's clock.
struct ComputerGround {
  ComputerGround(const fs::path& dir, const ServerParams& params, Clock& clock)
      : clock(clock), db(openIn(dir)), server(params) {}

  Clock& clock;
  std::unique_ptr<LocalDb> db;
  ServerBackend server;
};

// One computer of the practice: its data folder, its connection, its store and one page, with
// the storage rows of the command table, as the host builds them.
struct Computer : public app::CommandsOver<ComputerGround> {
  Computer(const fs::path& dir, const ServerParams& params, Clock& clock)
      : CommandsOver(dir, params, clock) {
    services.db = db.get();
    services.server = &server;
    services.storeBackend = &server;
    services.pages = {&page};
    page.memberId = page.signedInHere = "admin";
    boot();
    app::addDbCommands(*table);
    app::addBootCommands(*table);
  }
  void boot() {
    services.store = std::make_shared<Store>(*services.clock);
    services.store->open(server);
  }
  // Follows the server as the host's timer does, until something arrives or a while passes.
  void followUntilPushed() {
    for (int i = 0; i < 200 && pushes.empty(); ++i) {
      app::followServer(services);
      if (pushes.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  void followFor(std::chrono::milliseconds time) {
    const auto end = std::chrono::steady_clock::now() + time;
    while (std::chrono::steady_clock::now() < end) {
      app::followServer(services);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
};

class ServerRestoreTest : public ::testing::Test {
 public:
  void SetUp() override {
    QUELVO_NEEDS_SERVER();
    params = testing::freshDatabase();
    ServerBackend seed(params);
    seed.commit({{"orgs/local", std::string(R"({"name":"Sur"})")},
                 {"orgs/local/members/admin", std::string(R"({"active":true,"role":"ADMIN"})")},
                 {"orgs/local/patients/2", std::string(R"({"n":2})")},
                 {"orgs/local/patients/1", std::string(R"({"n":1})")}});
    a = std::make_unique<Computer>(dir.path() / "a", params, clock);
    b = std::make_unique<Computer>(dir.path() / "b", params, clock);
  }
  // The copy as the open dialog of computer A hands it over: its one-time token.
  std::string srcArg(const fs::path& copy) {
    const std::string token =
        a->services.fileChoices.keep(copy, app::FileUse::kOpenCopy, clock.nowMillis());
    return R"({"src":")" + token + R"("})";
  }
  fs::path safetyCopy() const {
    return dir.path() / "a" / "copias" / safetyCopyName(clock.nowMillis());
  }

  // A copy made on the server: then the server moves on.
  fs::path copyFromTheServer() {
    const fs::path copy = dir.path() / "del-servidor.db";
    saveServerCopy(a->server, copy);
    a->services.store->commit({Write::set("orgs/local/patients/1", {{"n", 11}}),
                               Write::set("orgs/local/patients/3", {{"n", 3}})});
    return copy;
  }
  // A copy of a local file, with other people and rows in an order of their own.
  fs::path copyFromALocalFile() {
    std::unique_ptr<LocalDb> local = openIn(dir.path() / "local");
    local->commit({{"orgs/local/patients/9", std::string(R"({"n":9})")},
                   {"orgs/local", std::string(R"({"name":"Norte"})")},
                   {"orgs/local/members/admin", std::string(R"({"active":true,"role":"ADMIN"})")},
                   {"orgs/local/patients/5", std::string(R"({"n":5})")}});
    const fs::path copy = dir.path() / "local.db";
    vacuumInto(*local, copy);
    return copy;
  }

  ServerParams params;
  testing::TempDir dir;
  testing::FakeClock clock{1772900000000};
  std::unique_ptr<Computer> a;
  std::unique_ptr<Computer> b;
};

TEST_F(ServerRestoreTest, ACopyFromEitherModeReplacesTheServerAndEveryComputerLoadsIt) {
  struct Case {
    const char* name;
    fs::path (ServerRestoreTest::*make)();
    const char* restored;  // the server's rows afterwards, in their order
  };
  const Case cases[] = {
      {"a copy made on the server", &ServerRestoreTest::copyFromTheServer,
       R"(orgs/local={"name":"Sur"} orgs/local/members/admin={"active":true,"role":"ADMIN"} )"
       R"(orgs/local/patients/2={"n":2} orgs/local/patients/1={"n":1} )"},
      {"a copy of a local file", &ServerRestoreTest::copyFromALocalFile,
       R"(orgs/local/patients/9={"n":9} orgs/local={"name":"Norte"} )"
       R"(orgs/local/members/admin={"active":true,"role":"ADMIN"} orgs/local/patients/5={"n":5} )"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path copy = (this->*c.make)();
    const std::string before = rowsText(a->server.loadAll());
    b->followFor(std::chrono::milliseconds(100));  // B holds what the server holds
    b->pushes.clear();
    clock.advance(1000);

    ASSERT_EQ(a->call("db_restore", srcArg(copy)), R"({"ok":null})");
    // The copy's rows, then its activity record saying it was restored: the entry and the head.
    const std::string rows = rowsText(a->server.loadAll());
    EXPECT_EQ(rows.substr(0, std::strlen(c.restored)), c.restored);
    EXPECT_NE(rows.find(R"("action":"data.restore")", std::strlen(c.restored)), std::string::npos)
        << rows;
    EXPECT_NE(rows.find("orgs/local/activityLog/chain/head/last=", std::strlen(c.restored)),
              std::string::npos);
    EXPECT_EQ(rowsText(readCopy(safetyCopy())), before);  // what was there is kept here
    // This computer signs its pages out; its page reloads by itself after the answer.
    EXPECT_EQ(a->page.memberId, "");
    EXPECT_EQ(a->pushes, std::vector<std::string>{kSignedOut});
    EXPECT_EQ(a->services.store, nullptr);

    // The other computer notices, signs out, is told to reload and drops its store.
    b->followUntilPushed();
    EXPECT_EQ(b->pushes, (std::vector<std::string>{kSignedOut, kReload}));
    EXPECT_EQ(b->page.memberId, "");
    EXPECT_EQ(b->page.signedInHere, "");
    EXPECT_EQ(b->services.store, nullptr);
    EXPECT_FALSE(b->server.mustReload());

    // Both boot again on the restored data and go on following each other.
    for (Computer* computer : {a.get(), b.get()}) computer->boot();
    EXPECT_EQ(json(*b->services.store, "orgs/local/patients/3"), "missing");
    EXPECT_EQ(json(*b->services.store, "orgs/local"), json(*a->services.store, "orgs/local"));
    a->services.store->commit({Write::set("orgs/local/patients/7", {{"n", 7}})});
    b->pushes.clear();
    b->followFor(std::chrono::milliseconds(200));
    EXPECT_TRUE(b->pushes.empty());
    EXPECT_EQ(json(*b->services.store, "orgs/local/patients/7"), R"({"n":7})");
    b->services.store->commit({Write::set("orgs/local/patients/8", {{"n", 8}})});
    a->page.memberId = b->page.memberId = "admin";
    a->pushes.clear();
    b->pushes.clear();
  }
}

TEST_F(ServerRestoreTest, ALargeCopyKeepsEveryRowInItsOrder) {
  std::unique_ptr<LocalDb> local = openIn(dir.path() / "grande");
  std::vector<Op> ops;
  for (int i = 0; i < 1234; ++i) {
    // Not in path order, so the order kept is the copy's own.
    const int id = (i * 7919) % 1234;
    ops.push_back(
        {"orgs/local/patients/" + std::to_string(id), "{\"i\":" + std::to_string(i) + "}"});
  }
  local->commit(ops);
  const fs::path copy = dir.path() / "grande.db";
  vacuumInto(*local, copy);

  restoreServerFrom(a->server, copy, dir.path() / "a" / "copias", clock);
  EXPECT_EQ(rowsText(a->server.loadAll()), rowsText(readCopy(copy)));
  EXPECT_EQ(a->server.loadAll().size(), 1234u);
  // Documents written later still come after them.
  a->server.commit({{"orgs/local/patients/nuevo", std::string("{}")}});
  EXPECT_EQ(a->server.loadAll().back().path, "orgs/local/patients/nuevo");
}

TEST_F(ServerRestoreTest, AComputerThatMissedTheRestoreWritesNothingFromItsOldData) {
  const fs::path copy = copyFromALocalFile();
  ASSERT_EQ(a->call("db_restore", srcArg(copy)), R"({"ok":null})");
  const std::string restored = rowsText(a->server.loadAll());

  // B writes before it has followed the server.
  try {
    b->services.store->commit({Write::set("orgs/local/patients/1", {{"n", 100}})});
    ADD_FAILURE() << "the commit went through";
  } catch (const HostError& e) {
    EXPECT_STREQ(e.what(), ServerBackend::kReloadMessage);
  }
  EXPECT_EQ(rowsText(a->server.loadAll()), restored);
  EXPECT_TRUE(b->server.mustReload());
  b->followUntilPushed();
  EXPECT_EQ(b->pushes, (std::vector<std::string>{kSignedOut, kReload}));
}

TEST_F(ServerRestoreTest, ASectionBegunBeforeTheRestoreWritesNothingFromItsOldData) {
  const fs::path copy = copyFromALocalFile();
  Store& store = *b->services.store;
  store.commit({Write::set("orgs/local/patients/7", {{"n", 7}})});  // B has heard of nothing since
  store.list("orgs/local/patients");                                // and holds what it writes
  std::string restored;
  int runs = 0;
  try {
    store.exclusive([&] {
      // The restore commits after B's section has read its memory, before B writes.
      if (++runs == 1) {
        EXPECT_EQ(a->call("db_restore", srcArg(copy)), R"({"ok":null})");
        restored = rowsText(a->server.loadAll());
      }
      store.applyLocked({Write::set("orgs/local/patients/1", {{"n", 100}})});
    });
    ADD_FAILURE() << "the commit went through";
  } catch (const HostError& e) {
    EXPECT_STREQ(e.what(), ServerBackend::kReloadMessage);
  }
  EXPECT_EQ(runs, 1);  // refused before it could run again on the old data
  EXPECT_EQ(rowsText(a->server.loadAll()), restored);
  EXPECT_TRUE(b->server.mustReload());
}

TEST_F(ServerRestoreTest, AComputerWhoseStoreWasClosedBootsOnTheRestoredDataAndStaysThere) {
  b->services.store.reset();  // its page was reloading
  ASSERT_EQ(a->call("db_restore", srcArg(copyFromALocalFile())), R"({"ok":null})");
  b->followFor(std::chrono::milliseconds(200));
  EXPECT_TRUE(b->call("boot", "{}").starts_with(R"({"ok":{"practiceExists":true,)"));
  EXPECT_EQ(json(*b->services.store, "orgs/local"), R"({"name":"Norte"})");
  b->pushes.clear();
  b->followFor(std::chrono::milliseconds(200));
  EXPECT_TRUE(b->pushes.empty());
  b->services.store->commit({Write::set("orgs/local/patients/4", {{"n", 4}})});
}

TEST_F(ServerRestoreTest, ACopyThatIsNoWholeCopyIsRefusedAndChangesNothing) {
  quelvo::testing::writeFile(dir.path() / "notas.db", "no soy una base");
  // A real copy whose last page is overwritten, as a failing pen drive might leave it.
  const fs::path damaged = dir.path() / "dañada.db";
  {
    std::unique_ptr<LocalDb> other = openIn(dir.path() / "o");
    std::vector<Op> ops;
    for (int i = 0; i < 40; ++i) {
      ops.push_back(
          {"orgs/local/notes/" + std::to_string(i), "{\"n\":\"" + std::string(900, 'n') + "\"}"});
    }
    other->commit(ops);
    vacuumInto(*other, damaged);
  }
  const int pageSize = std::stoi(quelvo::testing::queryOn(damaged, "PRAGMA page_size"));
  {
    std::fstream file(damaged, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(static_cast<std::streamoff>(fs::file_size(damaged)) - pageSize);
    file.write(std::string(12, '\x5A').data(), 12);
  }
  const struct {
    fs::path src;
    std::string answerStart;
  } cases[] = {
      {dir.path() / "no-existe.db", R"({"error":{"message":"No pude abrir ese archivo."}})"},
      {dir.path() / "notas.db",
       R"({"error":{"message":"Ese archivo no es una copia de Quelvo."}})"},
      {damaged, std::string(R"({"error":{"message":")") + kDamagedSourceMessage},
  };
  const std::string before = rowsText(a->server.loadAll());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.src.string());
    const std::string answer = a->call("db_restore", srcArg(c.src));
    EXPECT_TRUE(answer.starts_with(c.answerStart)) << answer;
    EXPECT_EQ(rowsText(a->server.loadAll()), before);
    EXPECT_TRUE(namesIn(dir.path() / "a" / "copias").empty());
    EXPECT_EQ(a->page.memberId, "admin");
    EXPECT_NE(a->services.store, nullptr);
  }
  // Nobody else is sent to reload, and both still write.
  b->followFor(std::chrono::milliseconds(200));
  EXPECT_TRUE(b->pushes.empty());
  b->services.store->commit({Write::set("orgs/local/patients/4", {{"n", 4}})});
  a->services.store->commit({Write::set("orgs/local/patients/5", {{"n", 5}})});
}

TEST_F(ServerRestoreTest, ARestoreTheServerCannotTakeLeavesItAsItWas) {
  const fs::path copy = copyFromALocalFile();
  const std::string before = rowsText(a->server.loadAll());
  // A document the copy cannot replace: the server refuses the transaction half way.
  testing::runSql(params[0].second,
                  "CREATE FUNCTION refuse() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                  "IF NEW.path = 'orgs/local/patients/5' THEN RAISE EXCEPTION 'no'; END IF; "
                  "RETURN NEW; END $$; CREATE TRIGGER refuse BEFORE INSERT ON quelvo_docs "
                  "FOR EACH ROW EXECUTE FUNCTION refuse()");
  const std::string answer = a->call("db_restore", srcArg(copy));
  EXPECT_TRUE(answer.starts_with(R"({"error":{"message":"Error del servidor del consultorio: )"))
      << answer;
  EXPECT_EQ(rowsText(a->server.loadAll()), before);
  EXPECT_EQ(a->page.memberId, "admin");
  b->followFor(std::chrono::milliseconds(200));
  EXPECT_TRUE(b->pushes.empty());
  a->services.store->commit({Write::set("orgs/local/patients/6", {{"n", 6}})});
  b->followFor(std::chrono::milliseconds(200));
  EXPECT_EQ(json(*b->services.store, "orgs/local/patients/6"), R"({"n":6})");
}

TEST_F(ServerRestoreTest, AComputerBehindTheTrimmedChangesLoadsAgainOneAlmostUpToDateCatchesUp) {
  auto write = [&](int n) {
    a->services.store->commit({Write::set("orgs/local/patients/" + std::to_string(n), {{"n", n}})});
  };
  // B stays where it is (its screen asleep); C follows up to the third of five writes.
  Computer c(dir.path() / "c", params, clock);
  for (int n = 10; n < 13; ++n) write(n);
  c.followFor(std::chrono::milliseconds(200));
  for (int n = 13; n < 15; ++n) write(n);

  a->server.trimChanges(ServerBackend::kChangesKeptFor, 2);  // the newest two stay
  c.followFor(std::chrono::milliseconds(200));
  EXPECT_TRUE(c.pushes.empty());
  EXPECT_EQ(json(*c.services.store, "orgs/local/patients/14"), R"({"n":14})");
  b->followUntilPushed();
  EXPECT_EQ(b->pushes, (std::vector<std::string>{kSignedOut, kReload}));
  b->boot();
  EXPECT_EQ(json(*b->services.store, "orgs/local/patients/14"), R"({"n":14})");

  // Trimming every row does not send a computer that had them all anywhere.
  a->server.trimChanges(std::chrono::seconds(0), ServerBackend::kChangesKept);
  write(15);
  for (Computer* computer : {b.get(), &c}) {
    computer->pushes.clear();
    computer->followFor(std::chrono::milliseconds(200));
    EXPECT_TRUE(computer->pushes.empty());
    EXPECT_EQ(json(*computer->services.store, "orgs/local/patients/15"), R"({"n":15})");
  }
}

}  // namespace
}  // namespace quelvo
