#include "core/db/server_backend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/base/store_error.h"
#include "core/db/local_db.h"
#include "core/db/server_move.h"
#include "core/db/server_settings.h"
#include "core/store/json.h"
#include "core/store/memory_backend.h"
#include "core/store/store.h"
#include "core/store/store_refs.h"
#include "db/db_test_support.h"
#include "server_test_support.h"
#include "testing/fake_clock.h"

namespace quelvo {
namespace {

using testing::FakeClock;

// What a store answers, as text: a document's JSON or "missing", a commit's failure.
std::string json(const Store& store, std::string_view path) {
  DocumentPtr doc = store.get(path);
  return doc ? encodeDocument(*doc) : "missing";
}

std::string failure(Store& store, const std::vector<Write>& writes) {
  try {
    store.commit(writes);
  } catch (const StoreError& e) {
    const auto& code = e.code();
    return (std::holds_alternative<int>(code) ? std::to_string(std::get<int>(code))
                                              : std::get<std::string>(code)) +
           " " + e.what();
  } catch (const HostError& e) {
    return e.what();
  }
  return "no error";
}

std::string listed(const Store& store, std::string_view collection) {
  std::string out;
  for (const ListedDoc& doc : store.list(collection)) out += doc.id + " ";
  return out;
}

// The store's contract, one table of cases, each a run of commits and the text of what the
// store then answers, and what a store opened afresh on the same backend answers.
struct ContractCase {
  const char* name;
  std::function<void(Store&)> writes;
  std::function<std::string(Store&)> answer;
  const char* expected;
};

const std::vector<ContractCase>& contractCases() {
  static const std::vector<ContractCase> cases = {
      {"a create over an existing document fails and writes nothing",
       [](Store& s) {
         s.commit({Write::set("c/a", {{"v", 1}})});
         EXPECT_EQ(failure(s, {Write::set("c/b", {}), Write::create("c/a", {})}),
                   "6 El documento ya existe: c/a");
         EXPECT_EQ(failure(s, {Write::update("c/m", {})}),
                   "5 No existe el documento a actualizar: c/m");
       },
       [](Store& s) { return json(s, "c/a") + json(s, "c/b") + json(s, "c/m"); },
       R"({"v":1}missingmissing)"},
      {"a list sees its earlier writes; updates and merges keep other fields",
       [](Store& s) {
         s.commit({Write::set("c/a", {{"v", 1}, {"m", Map{{"x", 1}, {"y", 2}}}})});
         s.commit({Write::updateFields("c/a", {{"m.x", 5}}),
                   Write::set("c/a", {{"w", 3}}, /*merge=*/true), Write::create("c/b", {{"n", 1}}),
                   Write::updateFields("c/b", {{"n", 2}})});
       },
       [](Store& s) { return json(s, "c/a") + json(s, "c/b"); },
       R"({"v":1,"m":{"x":5,"y":2},"w":3}{"n":2})"},
      {"a list keeps first appearance order; a deleted id made again goes last",
       [](Store& s) {
         s.commit({Write::set("c/b", {}), Write::set("c/a", {}), Write::set("c/c", {}),
                   Write::set("c/a/sub/x", {}), Write::set("cc/z", {})});
         s.commit({Write::remove("c/b")});
         s.commit({Write::set("c/b", {})});
       },
       [](Store& s) {
         std::vector<std::string> under = s.allUnder("c");
         std::sort(under.begin(), under.end());
         std::string text = listed(s, "c") + "|";
         for (const std::string& path : under) text += path + " ";
         return text + "|" + listed(s, "c/a/sub");
       },
       "a c b |c/a c/a/sub/x c/b c/c |x "},
      {"a transaction reads committed state and commits its writes once",
       [](Store& s) {
         s.commit({Write::set("n/counter", {{"n", 1}})});
         StoreRefs db(s);
         for (int i = 0; i < 3; ++i) {
           db.runTransaction([&](Transaction& t) {
             const double n = t.get(db.doc("n/counter")).get("n")->asNumber();
             t.set(db.doc("n/counter"), {{"n", n + 1}});
           });
         }
       },
       [](Store& s) { return json(s, "n/counter"); }, R"({"n":4})"},
      {"texts keep every byte; a collection streams past one page of rows",
       [](Store& s) {
         std::vector<Write> writes;
         for (int i = 0; i < 2100; ++i) {
           writes.push_back(Write::set("big/" + std::to_string(100000 + i), {{"i", i}}));
         }
         writes.push_back(Write::set("t/ñandú", {{"s", "comillas \" y \\ y 'simples'; --"}}));
         s.commit(writes);
       },
       [](Store& s) {
         return std::to_string(s.list("big").size()) + " " + json(s, "big/102099") +
                json(s, "t/ñandú");
       },
       R"(2100 {"i":2099}{"s":"comillas \" y \\ y 'simples'; --"})"},
  };
  return cases;
}

// Each backend makes a fresh backend for each case.
struct BackendMaker {
  const char* name;
  bool needsServer;
  std::function<std::unique_ptr<StoreBackend>(const std::filesystem::path& dir)> make;
};

TEST(StoreContract, EveryBackendAnswersTheSame) {
  const BackendMaker makers[] = {
      {"memoria", false, [](const auto&) { return std::make_unique<MemoryBackend>(); }},
      {"archivo local", false, [](const auto& dir) { return LocalDb::open(dir); }},
      {"servidor", true,
       [](const auto&) {
         ServerParams params = testing::freshDatabase();
         return std::make_unique<ServerBackend>(params);
       }},
  };
  FakeClock clock;
  for (const BackendMaker& maker : makers) {
    if (maker.needsServer && !testing::haveServer()) {
      std::cout << "sin servidor PostgreSQL (PGHOST no está definido): se prueban solo memoria y "
                   "archivo local\n";
      continue;
    }
    for (const ContractCase& c : contractCases()) {
      SCOPED_TRACE(std::string(maker.name) + ": " + c.name);
      testing::TempDir dir;
      std::unique_ptr<StoreBackend> backend = maker.make(dir.path());
      {
        Store store(clock);
        store.open(*backend);
        c.writes(store);
        EXPECT_EQ(c.answer(store), c.expected);
      }
      if (dynamic_cast<MemoryBackend*>(backend.get()) != nullptr) continue;
      Store reopened(clock);
      reopened.open(*backend);
      EXPECT_EQ(c.answer(reopened), c.expected) << "abierta de nuevo";
    }
  }
}

// Two computers on one server: A and B, each with its own store and connection.
class TwoComputers : public ::testing::Test {
 protected:
  void SetUp() override {
    QUELVO_NEEDS_SERVER();
    params = testing::freshDatabase();
    backendA = std::make_unique<ServerBackend>(params);
    backendB = std::make_unique<ServerBackend>(params);
    a.open(*backendA);
    b.open(*backendB);
  }

  // Waits (up to two seconds) for B's connection to hear that another computer committed.
  bool waitForNews(ServerBackend& backend) {
    for (int i = 0; i < 200; ++i) {
      if (backend.hasNews()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  ServerParams params;
  FakeClock clock;
  std::unique_ptr<ServerBackend> backendA;
  std::unique_ptr<ServerBackend> backendB;
  Store a{clock};
  Store b{clock};
};

TEST_F(TwoComputers, ACommitReachesTheOtherStoresListenersAsRemote) {
  a.commit({Write::set("c/x", {{"v", 1}})});
  EXPECT_EQ(json(b, "c/x"), R"({"v":1})");  // B holds it now, read from the server
  std::vector<Change> heard;
  auto stop = b.subscribe([&](const std::vector<Change>& changes) {
    heard.insert(heard.end(), changes.begin(), changes.end());
  });

  a.commit({Write::updateFields("c/x", {{"v", 2}}), Write::set("c/y", {})});
  a.commit({Write::remove("c/y")});
  ASSERT_TRUE(waitForNews(*backendB));
  b.catchUp();
  ASSERT_EQ(heard.size(), 2u);  // one per path, its latest state
  EXPECT_EQ(heard[0].path, "c/x");
  EXPECT_TRUE(heard[0].remote);
  EXPECT_EQ(encodeDocument(*heard[0].before), R"({"v":1})");
  EXPECT_EQ(encodeDocument(*heard[0].after), R"({"v":2})");
  EXPECT_EQ(heard[1].path, "c/y");
  EXPECT_EQ(heard[1].after, nullptr);
  EXPECT_EQ(json(b, "c/x"), R"({"v":2})");
  // Its own commits are not heard back as remote.
  heard.clear();
  b.commit({Write::set("c/z", {})});
  b.catchUp();
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_FALSE(heard[0].remote);
  stop();
}

TEST_F(TwoComputers, ACommitFirstAppliesWhatOthersWroteSoItsChecksSeeIt) {
  b.list("locks");  // B holds the collection, and so would answer from memory
  a.commit({Write::create("locks/p1_1000", {})});
  // B has not caught up, yet its create sees A's document and fails.
  EXPECT_EQ(failure(b, {Write::create("locks/p1_1000", {})}),
            "6 El documento ya existe: locks/p1_1000");
  EXPECT_EQ(listed(b, "locks"), "p1_1000 ");
}

TEST_F(TwoComputers, ASectionThatReadBeforeAnotherComputersCommitRunsAgainAndSeesIt) {
  a.commit({Write::set("c/start", {})});  // A is up to date and has heard of nothing since
  a.list("c");
  int runs = 0;
  const std::string seen = a.exclusive([&] {
    ++runs;
    // B commits after A's section has read, before A writes what it read.
    if (runs == 1) b.commit({Write::set("c/x", {{"v", 1}})});
    std::string read = json(a, "c/x");
    a.applyLocked({Write::set("c/seen", {{"x", read}})});
    return read;
  });
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(seen, R"({"v":1})");
  ServerBackend fresh(params);
  Store look(clock);
  look.open(fresh);
  EXPECT_EQ(json(look, "c/seen"), R"({"x":"{\"v\":1}"})");

  // Nothing committed by others in between: the section runs once, and B then sees its write.
  runs = 0;
  a.exclusive([&] {
    ++runs;
    a.applyLocked({Write::set("c/once", {})});
  });
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(json(b, "c/once"), "{}");
}

TEST_F(TwoComputers, AChangeNumberAFailedCommitTookCostsNoSectionARunMore) {
  a.commit({Write::set("c/start", {})});
  a.list("c");
  // A number taken and never committed (a commit the server refused half way) is no change.
  testing::runSql(params.front().second, "SELECT nextval('quelvo_changes_seq_seq')");
  for (int expectedRuns : {1, 1, 1}) {
    int runs = 0;
    a.exclusive([&] {
      ++runs;
      a.applyLocked({Write::set("c/x", {{"runs", runs}})});
    });
    EXPECT_EQ(runs, expectedRuns);
  }
  EXPECT_EQ(json(b, "c/x"), R"({"runs":1})");
}

TEST_F(TwoComputers, ASectionThatReadsWhatMemoryLacksFirstBringsMemoryUpToDate) {
  a.commit({Write::set("c/start", {})});  // A is up to date and has heard of nothing since
  a.list("c");
  // Another computer's commit whose notice has not reached A yet.
  testing::runSql(params.front().second,
                  "INSERT INTO quelvo_docs (path, parent, seq, data) VALUES "
                  "('c/y', 'c', nextval('quelvo_doc_seq'), '{}'), "
                  "('d/lock', 'd', nextval('quelvo_doc_seq'), '{}'); "
                  "INSERT INTO quelvo_changes (path) VALUES ('c/y'), ('d/lock')");
  // A's section reads what memory does not hold and refuses on what the server holds: memory
  // was brought up to date first, so no screen shows less than the refusal saw.
  EXPECT_THROW(a.exclusive([&] {
    if (a.get("d/lock")) throw StoreError("already-exists", "tomado");
  }),
               StoreError);
  EXPECT_EQ(json(a, "c/y"), "{}");
}

TEST_F(TwoComputers, WithoutTheServerWritesAreRefusedAndCatchUpFollowsItsReturn) {
  a.commit({Write::set("c/x", {{"v", 1}})});
  b.list("c");
  int heardByA = 0;
  auto stop = a.subscribe([&](const std::vector<Change>&) { ++heardByA; });

  testing::cluster("stop");
  for (int attempt = 0; attempt < 2; ++attempt) {
    EXPECT_EQ(failure(a, {Write::set("c/x", {{"v", 9}}), Write::set("c/new", {})}),
              ServerBackend::kNoServerMessage);
  }
  EXPECT_FALSE(backendA->connected());
  EXPECT_EQ(heardByA, 0);
  EXPECT_EQ(json(a, "c/x"), R"({"v":1})");  // served from memory
  EXPECT_EQ(listed(b, "c"), "x ");
  testing::cluster("start");

  // Nothing of the refused writes reached the server.
  ServerBackend fresh(params);
  Store look(clock);
  look.open(fresh);
  EXPECT_EQ(json(look, "c/new"), "missing");
  EXPECT_EQ(json(look, "c/x"), R"({"v":1})");

  // B writes first after the return; A catches up when it reconnects.
  b.commit({Write::set("c/fromB", {{"b", true}})});
  // As the host's timer does: attempts that never wait, advanced until one succeeds.
  bool back = false;
  for (int tick = 0; tick < 500 && !back; ++tick) {
    back = backendA->reconnectWithoutWaiting();
    if (!back) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(back);
  ASSERT_TRUE(backendA->hasNews());
  a.catchUp();
  EXPECT_EQ(heardByA, 1);
  EXPECT_EQ(json(a, "c/fromB"), R"({"b":true})");
  a.commit({Write::set("c/x", {{"v", 2}})});
  EXPECT_EQ(json(look, "c/x"), R"({"v":1})");  // look's memory; the server has the new one
  ServerBackend again(params);
  Store check(clock);
  check.open(again);
  EXPECT_EQ(json(check, "c/x"), R"({"v":2})");
  stop();
}

TEST(ServerMoveTest, ALocalPracticeMovesOnlyIntoAnEmptyServerAndKeepsItsCopy) {
  QUELVO_NEEDS_SERVER();
  const ServerParams params = testing::freshDatabase();
  ServerSettings settings;
  settings.host = std::getenv("PGHOST");
  settings.port = std::getenv("PGPORT") != nullptr ? std::atoi(std::getenv("PGPORT")) : 5432;
  settings.database = params[0].second;
  settings.user = std::getenv("PGUSER") != nullptr ? std::getenv("PGUSER") : "";
  settings.password = std::getenv("PGPASSWORD") != nullptr ? std::getenv("PGPASSWORD") : "";
  // Only to a server verified against the certificate accepted for it.
  testing::TempDir certificates;
  const std::string fingerprint = testing::makeCertificate(certificates.path(), "servidor");
  testing::serverTls(certificates.path(), "servidor");
  const ServerSettings unaccepted = settings;
  settings = withServerCertificate(settings, fingerprint, certificates.path() / "aceptado.pem");
  FakeClock clock;
  testing::TempDir dir;
  std::unique_ptr<LocalDb> local = LocalDb::open(dir.path());
  EXPECT_THROW(moveToServer(*local, settings, clock), HostError);  // nothing to move
  local->commit({{"orgs/local", std::string(R"({"name":"Sur"})")},
                 {"orgs/local/patients/2", std::string("{}")},
                 {"orgs/local/patients/1", std::string("{}")}});
  try {
    moveToServer(*local, unaccepted, clock);
    ADD_FAILURE() << "pasó a un servidor sin verificarlo";
  } catch (const HostError& e) {
    EXPECT_STREQ(e.what(), kNotAcceptedMessage);
  }
  EXPECT_EQ(local->info().backups.size(), 0u);

  const std::string summary = moveToServer(*local, settings, clock);
  EXPECT_EQ(summary.rfind("Se pasaron 3 documentos al servidor " + settings.place() +
                              "; el archivo local quedó como copia en copias/antes-del-servidor-",
                          0),
            0u)
      << summary;
  EXPECT_EQ(local->info().backups.size(), 1u);
  std::optional<ServerSettings> kept = readServerSettings(dir.path());
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->certificate.fingerprint, fingerprint);  // the next start verifies it too
  ServerBackend server(kept->params());
  Store store(clock);
  store.open(server);
  EXPECT_EQ(json(store, "orgs/local"), R"({"name":"Sur"})");
  EXPECT_EQ(listed(store, "orgs/local/patients"), "2 1 ");  // the order they were made in

  try {
    moveToServer(*local, settings, clock);
    ADD_FAILURE() << "pasó dos veces";
  } catch (const HostError& e) {
    EXPECT_STREQ(e.what(), "El servidor ya tiene los datos de un consultorio; no se pasó nada.");
  }
  EXPECT_EQ(local->info().backups.size(), 1u);  // a refused move makes no copy
  testing::serverTls(certificates.path(), "");
}

TEST(ServerBackendTest, AWriteTheServerRefusesEndsItsWholeCommitAndTheConnectionGoesOn) {
  QUELVO_NEEDS_SERVER();
  ServerBackend backend(testing::freshDatabase());
  // A path that is not UTF-8 is refused by the server itself; wherever it falls in a commit of
  // one batch of statements or of several, alone, in a section holding the lock or in one begun
  // without it, nothing of that commit is written.
  enum class Way { kAlone, kHoldingTheLock, kGuessing };
  for (const Way way : {Way::kAlone, Way::kHoldingTheLock, Way::kGuessing}) {
    for (const size_t count : {size_t{5}, size_t{250}}) {
      for (const size_t refused : {size_t{0}, count / 2, count - 1}) {
        std::vector<Op> ops;
        for (size_t i = 0; i < count; ++i) {
          ops.push_back({"c/" + std::to_string(i), std::string("{}")});
        }
        ops[refused].path = "c/\xff";
        if (way == Way::kGuessing) {
          // Up to the last change number (failed commits took some), so the check passes and
          // the writes run; then nothing heard since, so the section begins without the lock.
          backend.beginCommit(false);
          backend.commit({{"d/current", std::string("{}")}});
          backend.endCommit();
        }
        if (way != Way::kAlone) backend.beginCommit(way == Way::kGuessing);
        try {
          backend.commit(ops);
          ADD_FAILURE() << "sin error";
        } catch (const HostError& e) {
          EXPECT_EQ(std::string(e.what()).rfind("Error del servidor del consultorio: ", 0), 0u)
              << e.what();
        }
        if (way != Way::kAlone) backend.endCommit();
        EXPECT_TRUE(backend.connected());
        EXPECT_TRUE(backend.pathsUnder("c/").empty())
            << static_cast<int>(way) << " " << count << " " << refused;
      }
    }
  }
  EXPECT_TRUE(backend.beginCommit(false).empty());
  backend.commit({{"c/ok", std::string("{}")}});
  backend.endCommit();
  EXPECT_EQ(backend.pathsUnder("c/"), std::vector<std::string>{"c/ok"});
}

TEST(ServerBackendTest, AScanGoesOnWhereItStoppedAndALookupAnswersByTheFieldsText) {
  QUELVO_NEEDS_SERVER();
  ServerBackend backend(testing::freshDatabase());
  std::vector<Op> ops;
  for (int i = 0; i < 2500; ++i) {
    ops.push_back({"c/" + std::to_string(10000 + i),
                   encodeDocument(Map{{"day", "d" + std::to_string(i % 7)}, {"i", i}})});
  }
  ops.push_back({"c/dañado", std::string("no es JSON")});
  ops.push_back({"other/1", std::string(R"({"day":"d3"})")});
  backend.commit(ops);

  // Stopping every 300 rows and going on after the last one taken, as a load in slices does,
  // reads every row once; a commit between two slices is seen by the next one.
  std::vector<std::string> seen;
  std::string cursor;
  bool more = true;
  while (more) {
    int taken = 0;
    more = false;
    backend.scan("c", cursor, [&](int64_t, std::string_view path, std::string_view data) {
      if (taken == 300) {
        more = true;
        return false;
      }
      ++taken;
      seen.emplace_back(path);
      if (path == "c/11500") {
        EXPECT_EQ(data, R"({"again":true})");
      }
      cursor.assign(path);
      return true;
    });
    // The page the scan keeps holds c/11500 as it was.
    if (seen.size() == 900) backend.commit({{"c/11500", std::string(R"({"again":true})")}});
  }
  ASSERT_EQ(seen.size(), 2501u);
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end());

  for (int round = 0; round < 2; ++round) {  // the second finds it made
    backend.keepLookup("c", "day");
    int rows = 0;
    backend.scanEqual("c", "day", "d3", [&](int64_t, std::string_view path, std::string_view data) {
      ++rows;
      EXPECT_NE(data.find(R"("day":"d3")"), std::string_view::npos) << path;
      return true;
    });
    EXPECT_EQ(rows, 357);  // i % 7 == 3 below 2500
  }
  // The index keeps up with writes, and a damaged row fails no write.
  backend.commit({{"c/nuevo", std::string(R"({"day":"d3"})")}, {"c/otro", std::string("[")}});
  int rows = 0;
  backend.scanEqual("c", "day", "d3", [&](int64_t, std::string_view, std::string_view) {
    ++rows;
    return true;
  });
  EXPECT_EQ(rows, 358);
}

TEST(ServerBackendTest, ADatabaseNameIsOnlyAName) {
  QUELVO_NEEDS_SERVER();
  // A name that reads as settings (within the server's 63 bytes): were it read as them, the
  // program would connect to the plain database with a read-only option added.
  const std::string plain = "qt_plain_name";
  const std::string odd = "dbname=" + plain + " options=-cdefault_transaction_read_only=1";
  const char* admin = std::getenv("PGDATABASE");
  const std::string adminDb = admin != nullptr ? admin : "postgres";
  for (const std::string& name : {plain, odd}) {
    testing::runSql(adminDb, "DROP DATABASE IF EXISTS \"" + name + "\" WITH (FORCE)");
    testing::runSql(adminDb, "CREATE DATABASE \"" + name + "\"");
  }
  {
    ServerBackend backend({{"dbname", odd}});
    ASSERT_TRUE(backend.connected()) << backend.lastConnectError();
    backend.commit({{"c/a", std::string("{\"x\":1}")}});
  }
  EXPECT_EQ(testing::querySql(odd, "SELECT data FROM quelvo_docs WHERE path = 'c/a'"), "{\"x\":1}");
  EXPECT_EQ(testing::querySql(plain, "SELECT to_regclass('quelvo_docs') IS NULL"), "t");

  // And one that names another server is refused as a database that does not exist.
  ServerBackend nowhere({{"dbname", "host=127.0.0.1 port=1 dbname=" + plain}});
  EXPECT_FALSE(nowhere.connected());
  EXPECT_TRUE(nowhere.refused());
  EXPECT_EQ(nowhere.lastConnectError(),
            "El servidor del consultorio no tiene esa base de datos o ese usuario.");
  for (const std::string& name : {plain, odd}) {
    testing::runSql(adminDb, "DROP DATABASE \"" + name + "\" WITH (FORCE)");
  }
}

TEST(ServerBackendTest, NoServerRefusesWritesAndSaysSo) {
  ServerBackend backend({{"host", "127.0.0.1"}, {"port", "1"}, {"dbname", "nada"}});
  EXPECT_FALSE(backend.connected());
  EXPECT_FALSE(backend.lastConnectError().empty());
  FakeClock clock;
  Store store(clock);
  EXPECT_THROW(store.open(backend), HostError);
  try {
    backend.commit({{"c/a", std::string("{}")}});
    FAIL() << "sin error";
  } catch (const HostError& e) {
    EXPECT_STREQ(e.what(), "No hay conexión con el servidor del consultorio; no se guardó nada.");
  }
}

}  // namespace
}  // namespace quelvo
