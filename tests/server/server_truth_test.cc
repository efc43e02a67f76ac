// What a practice's network and a second computer do to a commit, on a real server: two
// computers racing for the last overbook of a day or booking into a block another one enters,
// each deciding inside the section that writes; answers lost on the way back and requests that
// never arrived, told truthfully once the server answers again and never applied twice; a
// restore by PostgreSQL's own tools, a recreated database and a document gone behind the
// program's back, each noticed before anything is written from old memory; a computer cut off
// while it holds the commit lock, which the server frees within seconds; setup on one empty
// server from two computers at once; and a silent link, noticed by the heartbeat.
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "appointments/practice_fixture.h"
#include "core/app/background_work.h"
#include "core/app/services.h"
#include "core/appointments/booking_context.h"
#include "core/appointments/change_trigger.h"
#include "core/appointments/records.h"
#include "core/appointments/status.h"
#include "core/base/store_error.h"
#include "core/db/server_backend.h"
#include "core/identity/page_session.h"
#include "core/identity/sign_in.h"
#include "core/practice/practice_setup.h"
#include "core/store/json.h"
#include "db/db_test_support.h"
#include "link_proxy.h"
#include "server_test_support.h"

namespace quelvo {
namespace {

using Clock = std::chrono::steady_clock;
using testing::LinkProxy;

constexpr int64_t kWeekMillis = 7 * 24 * testing::kHourMillis;

// Two parties meet: each waits for the other, or for a few seconds when it does not come.
class Rendezvous {
 public:
  void meet() {
    std::unique_lock lock(mutex_);
    const uint64_t round = round_;
    if (++arrived_ == 2) {
      arrived_ = 0;
      ++round_;
      wake_.notify_all();
      return;
    }
    wake_.wait_for(lock, std::chrono::seconds(5), [&] { return round_ != round; });
    if (round_ == round) {  // the other never came: the next meeting starts afresh
      arrived_ = 0;
      ++round_;
    }
  }

 private:
  std::mutex mutex_;
  std::condition_variable wake_;
  int arrived_ = 0;
  uint64_t round_ = 0;
};

// One computer of the practice: its connection, its store with the appointment book's layout
// and change trigger, and a pause it can take once inside its next commit, after the section's
// reads and before the server sees its writes, so a test can have two computers read the same
// state before either writes.
struct Desk {
  Desk(const ServerParams& params, const quelvo::Clock& clock, ServerConnecting connecting = {})
      : backend(params, connecting), store(clock), db(store) {
    appointments::declareStoreLayout(store);
    store.open(backend);
    stopTrigger = appointments::startAppointmentChangeTrigger(store);
    stopPause = store.addCompanion(
        [this](const std::vector<Change>&, const std::function<DocumentPtr(const std::string&)>&) {
          if (pauseAt != nullptr) std::exchange(pauseAt, nullptr)->meet();
          return std::vector<Write>();
        });
  }
  ~Desk() {
    stopPause();
    stopTrigger();
  }

  ServerBackend backend;
  Store store;
  StoreRefs db;
  Rendezvous* pauseAt = nullptr;
  std::function<void()> stopTrigger;
  std::function<void()> stopPause;
};

std::string outcomeOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const StoreError& e) {
    return e.what();
  } catch (const HostError& e) {
    return e.what();
  }
  return "ok";
}

std::string textAt(const Store& store, std::string_view path) {
  DocumentPtr doc = store.get(path);
  return doc ? encodeDocument(*doc) : "missing";
}

// The Monday `weeks` after the fixture's booked day, at hh:mm in Buenos Aires, as ISO text.
std::string mondayAt(int weeks, int hour, int minute = 0) {
  const int64_t millis = testing::baMillis(2026, 3, 2, hour, minute) + weeks * kWeekMillis;
  const std::time_t wall = (millis - 3 * testing::kHourMillis) / 1000;
  std::tm parts{};
  gmtime_r(&wall, &parts);
  char text[40];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S-03:00", &parts);
  return text;
}

std::string mondayDate(int weeks) { return mondayAt(weeks, 10).substr(0, 10); }

class ServerTruthTest : public testing::PracticeFixture {
 protected:
  void SetUp() override {
    QUELVO_NEEDS_SERVER();
    params = testing::freshDatabase();
    dbname = params.front().second;
    // The practice goes onto the server as it is in memory.
    ServerBackend seed(params);
    std::vector<Op> ops;
    for (const auto& [path, data] : backend.rows()) ops.push_back({path, data});
    seed.commit(ops);
  }

  Value bookOn(Desk& desk, int weeks, int hour, int minute, bool overbook) {
    Map booking = bookingAt(hour, minute);
    booking.set("startsAt", mondayAt(weeks, hour, minute));
    if (overbook) booking.set("isOverbook", true);
    return appointments::bookAppointment(desk.db, this->desk, bookingRequest(booking),
                                         clock.nowMillis());
  }
  std::string count(const std::string& sql) { return testing::querySql(dbname, sql); }

  ServerParams params;
  std::string dbname;
};

// Runs `first` and `second` on threads of their own, together, and answers what each said.
std::pair<std::string, std::string> race(const std::function<void()>& first,
                                         const std::function<void()>& second) {
  std::string one;
  std::string two;
  std::thread a([&] { one = outcomeOf(first); });
  std::thread b([&] { two = outcomeOf(second); });
  a.join();
  b.join();
  return {one, two};
}

TEST_F(ServerTruthTest, TwoOverbooksRacingForTheLastOneOfTheDayOneWinsEveryRound) {
  Desk a(params, clock);
  Desk b(params, clock);
  constexpr int kRounds = 200;
  int badRounds = 0;
  for (int round = 0; round < kRounds && badRounds < 5; ++round) {
    // The day's first overbook of two is taken; both computers then read one taken, and both
    // go on to write the second.
    bookOn(a, round, 9, 0, true);
    Rendezvous bothRead;
    a.pauseAt = b.pauseAt = &bothRead;
    const auto [one, two] =
        race([&] { bookOn(a, round, 10, 0, true); }, [&] { bookOn(b, round, 10, 0, true); });
    a.pauseAt = b.pauseAt = nullptr;
    const std::string refused = "No quedan sobreturnos para ese día";
    if (!((one == "ok" && two == refused) || (one == refused && two == "ok"))) {
      ADD_FAILURE() << "vuelta " << round << ": " << one << " / " << two;
      ++badRounds;
    }
  }
  // On the server: two live overbooks a day, never three.
  EXPECT_EQ(count("SELECT count(*) FROM (SELECT data::jsonb->>'localDate' AS day, count(*) AS n "
                  "FROM quelvo_docs WHERE parent = 'orgs/local/appointments' "
                  "AND (data::jsonb->>'isOverbook')::boolean GROUP BY 1) days WHERE n <> 2"),
            "0");
  EXPECT_EQ(count("SELECT count(*) FROM quelvo_docs WHERE parent = 'orgs/local/appointments'"),
            std::to_string(2 * kRounds));
}

TEST_F(ServerTruthTest, ABlockEnteredWhileAnotherComputerBooksIntoItNeverBoth) {
  Desk a(params, clock);
  Desk b(params, clock);
  // Entering a block refuses a time that already has appointments, on the state it writes on.
  const auto block = [&](int weeks) {
    a.db.runTransaction([&](Transaction& transaction) {
      const int64_t start = testing::baMillis(2026, 3, 2, 10) + weeks * kWeekMillis;
      const int64_t end = start + testing::kHourMillis;
      for (const DocSnapshot& appointment :
           appointments::appointmentsOfDay(a.db, "p1", mondayDate(weeks)).docs) {
        const auto from = appointments::timestampField(*appointment.data, "startsAt");
        const auto to = appointments::timestampField(*appointment.data, "endsAt");
        if (from && to && *from<end&& * to> start) {
          throw StoreError("failed-precondition", "Ya hay turnos en ese horario");
        }
      }
      transaction.set(a.db.doc("orgs/local/exceptions/b" + std::to_string(weeks)),
                      Map{{"kind", "BLOQUEO"},
                          {"professionalId", "p1"},
                          {"reason", "Congreso"},
                          {"startsAt", Timestamp::fromMillis(static_cast<double>(start))},
                          {"endsAt", Timestamp::fromMillis(static_cast<double>(end))}});
    });
  };
  constexpr int kRounds = 100;
  int blocked = 0;
  for (int round = 0; round < kRounds; ++round) {
    Rendezvous bothRead;
    a.pauseAt = b.pauseAt = &bothRead;
    const auto [entered, booked] =
        race([&] { block(round); }, [&] { bookOn(b, round, 10, 15, false); });
    a.pauseAt = b.pauseAt = nullptr;
    const bool ok = (entered == "ok" && booked == "Agenda bloqueada: Congreso") ||
                    (entered == "Ya hay turnos en ese horario" && booked == "ok");
    EXPECT_TRUE(ok) << "vuelta " << round << ": " << entered << " / " << booked;
    if (entered == "ok") ++blocked;
  }
  std::printf("bloqueos que ganaron: %d de %d\n", blocked, kRounds);
  // On the server, never a block and an appointment on one day.
  EXPECT_EQ(count("SELECT count(*) FROM quelvo_docs e JOIN quelvo_docs t "
                  "ON t.parent = 'orgs/local/appointments' "
                  "AND t.data::jsonb->>'localDate' = to_char(to_timestamp("
                  "(e.data::jsonb->'startsAt'->>'__ts')::bigint / 1000) AT TIME ZONE "
                  "'America/Argentina/Buenos_Aires', 'YYYY-MM-DD') "
                  "WHERE e.parent = 'orgs/local/exceptions'"),
            "0");
  EXPECT_EQ(count("SELECT count(*) FROM quelvo_docs WHERE parent IN "
                  "('orgs/local/exceptions', 'orgs/local/appointments')"),
            std::to_string(kRounds));
}

TEST_F(ServerTruthTest, ACommitIdIsAppliedOnceHoweverOftenItIsSent) {
  const std::string call =
      "SELECT outcome FROM quelvo_commit('una-vez', -1, NULL, '', '{\"z/1\"}', '{\"z\"}', "
      "'{\"{}\"}', '.')";
  EXPECT_EQ(count(call), "applied");
  EXPECT_EQ(count(call), "landed");
  EXPECT_EQ(count("SELECT count(*) FROM quelvo_changes WHERE commit_id = 'una-vez'"), "1");
}

TEST_F(ServerTruthTest, AnAnswerLostAfterTheCommitIsToldSavedOnceTheServerAnswers) {
  LinkProxy link;
  Desk desk(link.params(params), clock);
  desk.store.commit({Write::set("c/antes", {})});
  desk.store.list("c");  // memory holds the collection: the commit needs no read first

  link.setMode(LinkProxy::Mode::kHoldAnswers);  // the request arrives; its answer never does
  const auto sent = Clock::now();
  EXPECT_EQ(outcomeOf([&] {
              desk.store.commit({Write::set("c/x", {{"v", 1}})});
            }),
            ServerBackend::kUnknownOutcomeMessage);
  const auto waited = Clock::now() - sent;
  EXPECT_LT(waited, std::chrono::seconds(6));
  EXPECT_EQ(textAt(desk.store, "c/x"), "missing");  // memory holds only what it was told
  EXPECT_EQ(count("SELECT count(*) FROM quelvo_changes WHERE path = 'c/x'"), "1");

  link.setMode(LinkProxy::Mode::kPass);
  // The next write asks first, hears the lost one landed, and is refused: it may be the same.
  EXPECT_EQ(outcomeOf([&] {
              desk.store.commit({Write::set("c/x", {{"v", 2}})});
            }),
            "Lo que había quedado sin respuesta del servidor del consultorio sí se guardó; esto "
            "no se guardó. Fijate si todavía hace falta.");
  const auto outcome = desk.backend.settleLostCommit();
  ASSERT_TRUE(outcome.has_value());
  EXPECT_TRUE(outcome->saved);
  EXPECT_FALSE(desk.backend.settleLostCommit().has_value());  // told once
  desk.store.catchUp();
  EXPECT_EQ(textAt(desk.store, "c/x"), R"({"v":1})");
  EXPECT_EQ(count("SELECT count(*) FROM quelvo_changes WHERE path = 'c/x'"), "1");
  desk.store.commit({Write::set("c/despues", {})});
}

TEST_F(ServerTruthTest, ARequestThatNeverArrivedIsToldNotSaved) {
  LinkProxy link;
  Desk desk(link.params(params), clock);
  desk.store.commit({Write::set("c/antes", {})});
  desk.store.list("c");

  link.setMode(LinkProxy::Mode::kDropAll);  // the request is lost on the way
  EXPECT_EQ(outcomeOf([&] {
              desk.store.commit({Write::set("c/x", {{"v", 1}})});
            }),
            ServerBackend::kUnknownOutcomeMessage);
  link.setMode(LinkProxy::Mode::kPass);
  ASSERT_TRUE(desk.backend.reconnect());
  const auto outcome = desk.backend.settleLostCommit();
  ASSERT_TRUE(outcome.has_value());
  EXPECT_FALSE(outcome->saved);
  EXPECT_EQ(count("SELECT count(*) FROM quelvo_docs WHERE path = 'c/x'"), "0");
  // Nothing stands in the way of doing it now.
  desk.store.commit({Write::set("c/x", {{"v", 1}})});
  EXPECT_EQ(count("SELECT count(*) FROM quelvo_changes WHERE path = 'c/x'"), "1");
}

TEST_F(ServerTruthTest, AConnectionClosedRightAfterTheCommitIsAnsweredByItsIdAndAppliedOnce) {
  LinkProxy link;
  Desk desk(link.params(params), clock);
  Desk other(params, clock);
  desk.store.commit({Write::set("c/antes", {})});

  link.setMode(LinkProxy::Mode::kCloseOnceOnAnswer);   // the server commits; its answer is cut
  desk.store.commit({Write::set("c/x", {{"v", 1}})});  // sent again on a new connection
  EXPECT_EQ(textAt(desk.store, "c/x"), R"({"v":1})");
  EXPECT_EQ(count("SELECT count(*) FROM quelvo_changes WHERE path = 'c/x'"), "1");
  // It follows on from its own commit as from any other.
  other.store.commit({Write::set("c/y", {})});
  desk.store.commit({Write::updateFields("c/x", {{"v", 2}})});
  EXPECT_EQ(count("SELECT data FROM quelvo_docs WHERE path = 'c/x'"), R"({"v":2})");
}

// pg_dump before a booking, pg_restore after it: the booking is gone from the server, and no
// computer writes from a memory that still holds it.
TEST_F(ServerTruthTest, ARestoreWithPostgresqlsOwnToolsIsNoticedBeforeAnythingIsWritten) {
  Desk a(params, clock);
  Desk b(params, clock);
  testing::TempDir dir;
  const std::string dump = (dir.path() / "practica.dump").string();
  ASSERT_EQ(std::system(("pg_dump -Fc -f " + dump + " " + dbname).c_str()), 0);
  const std::string id = bookOn(a, 0, 10, 0, false).asMap().find("appointmentId")->asString();
  const std::string path = "orgs/local/appointments/" + id;
  b.store.list("orgs/local/appointments");
  b.store.catchUp();
  ASSERT_NE(b.store.get(path), nullptr);  // B holds the booking

  ASSERT_EQ(std::system(("pg_restore --clean --if-exists -d " + dbname + " " + dump).c_str()), 0);
  // "Confirmó" on the booking the server no longer has is refused, and writes nothing.
  EXPECT_EQ(outcomeOf([&] {
              b.store.commit({Write::updateFields(path, {{"status", "CONFIRMADO"}})});
            }),
            ServerBackend::kReloadMessage);
  EXPECT_EQ(count("SELECT count(*) FROM quelvo_docs WHERE path = '" + path + "'"), "0");
  EXPECT_TRUE(b.backend.mustReload());
  // A catches up, hears of the other data and does not take the old ones for the server's.
  a.store.catchUp();
  EXPECT_TRUE(a.backend.mustReload());
  EXPECT_EQ(outcomeOf([&] { bookOn(a, 0, 10, 0, false); }), ServerBackend::kReloadMessage);

  // Loaded again, both see what the server holds, and the time is free once.
  for (Desk* desk : {&a, &b}) {
    desk->backend.followFromNow();
    desk->store.open(desk->backend);
  }
  EXPECT_EQ(b.store.get(path), nullptr);
  const auto [one, two] =
      race([&] { bookOn(a, 0, 10, 0, false); }, [&] { bookOn(b, 0, 10, 0, false); });
  EXPECT_EQ(one == "ok" ? two : one, "El horario ya está ocupado");
  EXPECT_EQ(count("SELECT count(*) FROM quelvo_docs WHERE parent = 'orgs/local/appointments'"),
            "1");
}

TEST_F(ServerTruthTest, ARecreatedDatabaseIsOtherData) {
  Desk desk(params, clock);
  desk.store.commit({Write::set("c/x", {})});
  testing::TempDir dir;
  const std::string dump = (dir.path() / "practica.dump").string();
  ASSERT_EQ(std::system(("pg_dump -Fc -f " + dump + " " + dbname).c_str()), 0);
  const char* admin = std::getenv("PGDATABASE");
  testing::runSql(admin != nullptr ? admin : "postgres",
                  "DROP DATABASE " + dbname + " WITH (FORCE)");
  testing::runSql(admin != nullptr ? admin : "postgres", "CREATE DATABASE " + dbname);
  ASSERT_EQ(std::system(("pg_restore -d " + dbname + " " + dump).c_str()), 0);
  // Even the same documents, with the same change rows, are another database's.
  EXPECT_EQ(outcomeOf([&] { desk.store.commit({Write::set("c/y", {})}); }),
            ServerBackend::kReloadMessage);
  EXPECT_EQ(count("SELECT count(*) FROM quelvo_docs WHERE path = 'c/y'"), "0");
}

TEST_F(ServerTruthTest, ADocumentGoneBehindTheProgramsBackIsNotWrittenBack) {
  Desk desk(params, clock);
  const std::string id = bookOn(desk, 0, 10, 0, false).asMap().find("appointmentId")->asString();
  const std::string path = "orgs/local/appointments/" + id;
  testing::runSql(dbname, "DELETE FROM quelvo_docs WHERE path = '" + path + "'");
  EXPECT_EQ(outcomeOf([&] {
              desk.store.commit({Write::updateFields(path, {{"status", "CONFIRMADO"}})});
            }),
            ServerBackend::kReloadMessage);
  EXPECT_EQ(count("SELECT count(*) FROM quelvo_docs WHERE path = '" + path + "'"), "0");
}

TEST_F(ServerTruthTest, AComputerCutOffHoldingTheLockFreesTheOthersWithinFiveSeconds) {
  Desk desk(params, clock);  // its connection set the program role's waits up
  EXPECT_EQ(count("SHOW lock_timeout"), "3s");
  EXPECT_EQ(count("SHOW idle_in_transaction_session_timeout"), "4s");

  // Another computer of the role takes the commit lock and is never heard of again.
  const char* keywords[] = {"dbname", nullptr};
  const char* values[] = {dbname.c_str(), nullptr};
  PGconn* gone = PQconnectdbParams(keywords, values, 0);
  ASSERT_EQ(PQstatus(gone), CONNECTION_OK);
  PQclear(PQexec(gone, "BEGIN"));
  PQclear(PQexec(gone, "SELECT pg_advisory_xact_lock(7513920461)"));
  const auto cut = Clock::now();
  std::vector<std::string> answers;
  for (;;) {
    answers.push_back(outcomeOf([&] { desk.store.commit({Write::set("c/x", {})}); }));
    if (answers.back() == "ok" || Clock::now() - cut > std::chrono::seconds(10)) break;
  }
  const auto freed = Clock::now() - cut;
  // One commit, which waited for the lock and then asked again once the server ended the
  // transaction that held it.
  EXPECT_EQ(answers, std::vector<std::string>{"ok"});
  EXPECT_LT(freed, std::chrono::seconds(5));
  EXPECT_GT(freed, std::chrono::seconds(3));
  PQfinish(gone);

  // A session that keeps the lock longer than that (here one that turned the server's limit
  // off) makes the commit give up, saying so, with nothing written.
  PGconn* holding = PQconnectdbParams(keywords, values, 0);
  ASSERT_EQ(PQstatus(holding), CONNECTION_OK);
  PQclear(PQexec(holding, "SET idle_in_transaction_session_timeout = 0"));
  PQclear(PQexec(holding, "BEGIN"));
  PQclear(PQexec(holding, "SELECT pg_advisory_xact_lock(7513920461)"));
  EXPECT_EQ(outcomeOf([&] { desk.store.commit({Write::set("c/y", {})}); }),
            ServerBackend::kBusyMessage);
  EXPECT_EQ(count("SELECT count(*) FROM quelvo_docs WHERE path = 'c/y'"), "0");
  PQfinish(holding);
}

TEST_F(ServerTruthTest, SetupOnOneEmptyServerFromTwoComputersAtOnceMakesOnePracticeAndOwner) {
  const ServerParams empty = testing::freshDatabase();
  Desk a(empty, clock);
  Desk b(empty, clock);
  practice::SetupRequest setup;
  setup.practice.name = "Consultorio Sur";
  setup.starterCatalog = true;
  Rendezvous bothRead;
  a.pauseAt = b.pauseAt = &bothRead;
  const auto [practiceA, practiceB] = race([&] { practice::createPractice(a.store, setup); },
                                           [&] { practice::createPractice(b.store, setup); });
  EXPECT_EQ(practiceA == "ok" ? practiceB : practiceA, "El consultorio ya está configurado.");
  EXPECT_NE(practiceA, practiceB);

  identity::PageSession pageA;
  identity::PageSession pageB;
  a.pauseAt = b.pauseAt = &bothRead;
  const auto [ownerA, ownerB] =
      race([&] { identity::createOwner(a.store, pageA, "Laura Giménez", "1111", std::nullopt); },
           [&] { identity::createOwner(b.store, pageB, "Pablo Ruiz", "2222", std::nullopt); });
  EXPECT_EQ(ownerA == "ok" ? ownerB : ownerA, "Este equipo ya tiene dueño.");
  EXPECT_NE(ownerA, ownerB);
  EXPECT_EQ(testing::querySql(empty.front().second,
                              "SELECT count(*) FROM quelvo_docs WHERE parent = "
                              "'orgs/local/members' AND (data::jsonb->>'dueno')::boolean"),
            "1");
}

// As the host's timer follows the server: the pages hear when it stops and starts answering, and
// what became of a commit whose answer was lost, once it answers.
TEST_F(ServerTruthTest, EveryPageHearsOfTheConnectionAndOfALostAnswerOnceTheServerTells) {
  LinkProxy link;
  ServerBackend server(link.params(params), ServerConnecting{.atOnce = true, .wait = {}});
  Store store(clock);
  store.open(server);
  identity::PageSession page;
  std::vector<std::string> pushes;
  page.push = [&](const std::string& json) { pushes.push_back(json); };
  app::Services services;
  services.clock = &clock;
  services.server = &server;
  services.storeBackend = &server;
  services.store = std::shared_ptr<Store>(&store, [](Store*) {});
  services.pages = {&page};
  const auto follow = [&](std::chrono::milliseconds time, const std::string& until) {
    const auto end = Clock::now() + time;
    while (Clock::now() < end) {
      app::followServer(services);
      if (!until.empty() && !pushes.empty() && pushes.back().find(until) != std::string::npos)
        return;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  };
  follow(std::chrono::milliseconds(300), "");
  EXPECT_TRUE(pushes.empty());  // what it is at first, a page asks for itself

  store.commit({Write::set("c/antes", {})});
  store.list("c");
  link.setMode(LinkProxy::Mode::kHoldAnswers);
  EXPECT_EQ(outcomeOf([&] { store.commit({Write::set("c/x", {})}); }),
            ServerBackend::kUnknownOutcomeMessage);
  follow(std::chrono::milliseconds(300), "");
  link.setMode(LinkProxy::Mode::kPass);
  follow(std::chrono::seconds(8), "commitOutcome");
  ASSERT_EQ(pushes.size(), 3u);
  EXPECT_EQ(pushes[0], R"({"type":"server","connected":false})");
  EXPECT_EQ(pushes[1], R"({"type":"server","connected":true})");
  EXPECT_TRUE(pushes[2].starts_with(
      R"({"type":"commitOutcome","saved":true,"message":"Se guardó lo que quedó sin respuesta )"
      R"(del servidor del consultorio a las )"))
      << pushes[2];
  EXPECT_EQ(textAt(store, "c/x"), "{}");  // and the change came in with the others
}

TEST_F(ServerTruthTest, ASilentLinkIsNoticedWithinSecondsAndNothingWaitsForIt) {
  LinkProxy link;
  // As the host connects: by polling, and never waiting for a connection in an operation.
  Desk desk(link.params(params), clock, ServerConnecting{.atOnce = true, .wait = {}});
  ASSERT_TRUE(desk.backend.connected());
  link.setMode(LinkProxy::Mode::kHoldAll);
  const auto cut = Clock::now();
  auto longest = Clock::duration::zero();
  while (desk.backend.connected() && Clock::now() - cut < std::chrono::seconds(10)) {
    const auto before = Clock::now();
    desk.backend.heartbeat();
    desk.backend.hasNews();
    longest = std::max(longest, Clock::now() - before);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_FALSE(desk.backend.connected());
  EXPECT_LT(Clock::now() - cut, std::chrono::milliseconds(3500));
  EXPECT_LT(longest, std::chrono::milliseconds(50));

  // Without a connection a write is refused at once, and connecting never waits.
  const auto refused = Clock::now();
  EXPECT_EQ(outcomeOf([&] { desk.store.commit({Write::set("c/x", {})}); }),
            ServerBackend::kNoServerMessage);
  for (int i = 0; i < 20; ++i) desk.backend.reconnectWithoutWaiting();
  EXPECT_LT(Clock::now() - refused, std::chrono::milliseconds(200));

  // Back on the link, the polling connects again within a few seconds.
  link.setMode(LinkProxy::Mode::kPass);
  const auto healed = Clock::now();
  while (!desk.backend.reconnectWithoutWaiting() &&
         Clock::now() - healed < std::chrono::seconds(10)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_TRUE(desk.backend.connected());
  EXPECT_LT(Clock::now() - healed, std::chrono::seconds(3));
  desk.store.commit({Write::set("c/x", {})});
}

}  // namespace
}  // namespace quelvo
