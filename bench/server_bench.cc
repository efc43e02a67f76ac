// The practice's PostgreSQL server against the local file, in one run (needs a server named by
// libpq's environment, as inside pg_virtualenv; says so and measures nothing without one):
//   commit       a one-write Store::commit through the server on loopback against the same
//                commit on the local file, wall time (the server's work is in another process),
//                medians of repetitions of both shuffled together (target ≤ 3×)
//   round trip   a bare `SELECT 1` through libpq on the same server, repeated alongside: the
//                floor of any commit through the server, since a commit waits for at least one
//                answer (a loopback round trip costs from some 20 µs to over 100 µs with the
//                machine, while a local commit is some 20–30 µs)
//   flush        one write and fdatasync of a small file beside the local file: the floor of a
//                commit that survives a power cut. The server waits for one at every commit
//                (synchronous_commit stays on; pg_virtualenv's own clusters run with fsync
//                off, so run it with -o fsync=on to see a real server); so does the local file
//                (WAL mode with synchronous=FULL)
//   propagation  from one store's commit returning to another store's listener hearing it,
//                the other polling its connection as the host's timer does (targets: median
//                ≤ 50 ms, p99 ≤ 250 ms)
//   start-up     a computer starting on ten years of history (3 professionals, 24 a day, from
//                the history generator) held by the server, against the same start on the
//                local file: the page's `boot` answered (the first screen), and then every
//                large collection loaded in the background in the host's 4 ms slices; medians
//                of interleaved starts after one of each (target ≤ 1.5× once everything is loaded)
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <libpq-fe.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/app/command_table.h"
#include "core/app/commands.h"
#include "core/app/services.h"
#include "core/base/clock.h"
#include "core/db/local_db.h"
#include "core/db/server_backend.h"
#include "core/identity/session.h"
#include "core/store/store.h"
#include "history/practice_history.h"
#include "ratio_reporter.h"

namespace quelvo {
namespace {

using Micros = std::chrono::duration<double, std::micro>;

std::filesystem::path benchFolder() {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / "quelvo-server-bench";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

Map row(int i) { return Map{{"status", "RESERVADO"}, {"n", i}, {"patientName", "González, Juan"}}; }

void commitLoop(benchmark::State& state, StoreBackend& backend) {
  SystemClock clock;
  Store store(clock);
  store.open(backend);
  // As in the program, where every collection a screen writes is loaded at start: a commit
  // then finds in memory what each path held and reads nothing first.
  store.list("orgs/local/appointments");
  int i = 0;
  for (auto _ : state) {
    store.commit({Write::set("orgs/local/appointments/a" + std::to_string(i % 1000), row(i))});
    ++i;
  }
}

void BM_LocalCommit(benchmark::State& state) {
  std::unique_ptr<LocalDb> db = LocalDb::open(benchFolder());
  commitLoop(state, *db);
}

void BM_ServerCommit(benchmark::State& state) {
  ServerBackend backend({});
  commitLoop(state, backend);
}

void BM_DiskFlush(benchmark::State& state) {
  const std::filesystem::path file = benchFolder() / "flush";
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const char block[512] = {};
  for (auto _ : state) {
    if (::pwrite(fd, block, sizeof block, 0) != sizeof block || ::fdatasync(fd) != 0) {
      state.SkipWithError("no se pudo escribir");
      break;
    }
  }
  ::close(fd);
}

void BM_ServerRoundTrip(benchmark::State& state) {
  PGconn* conn = PQconnectdb("");
  if (PQstatus(conn) != CONNECTION_OK) {
    state.SkipWithError("sin conexión con el servidor");
    PQfinish(conn);
    return;
  }
  for (auto _ : state) {
    PGresult* result = PQexec(conn, "SELECT 1");
    const bool answered = PQresultStatus(result) == PGRES_TUPLES_OK;
    PQclear(result);
    if (!answered) {
      state.SkipWithError("el servidor no contestó");
      break;
    }
  }
  PQfinish(conn);
}

// The server's setting, as libpq's environment reaches it.
std::string serverSetting(const char* name) {
  PGconn* conn = PQconnectdb("");
  std::string value = "?";
  PGresult* result =
      PQexecParams(conn, "SELECT current_setting($1)", 1, nullptr, &name, nullptr, nullptr, 0);
  if (PQresultStatus(result) == PGRES_TUPLES_OK) value = PQgetvalue(result, 0, 0);
  PQclear(result);
  PQfinish(conn);
  return value;
}

BENCHMARK(BM_DiskFlush)->UseRealTime()->Iterations(300);
// Repeated, with the repetitions of both sides shuffled together (see main), so drift on a
// shared machine touches both alike; the ratio compares medians.
constexpr int kCommitRepetitions = 9;
BENCHMARK(BM_LocalCommit)->UseRealTime()->Iterations(1000)->Repetitions(kCommitRepetitions);
BENCHMARK(BM_ServerCommit)->UseRealTime()->Iterations(1000)->Repetitions(kCommitRepetitions);
BENCHMARK(BM_ServerRoundTrip)->UseRealTime()->Iterations(1000)->Repetitions(kCommitRepetitions);

// Milliseconds from A's commit returning to B's listener, `rounds` times.
std::vector<double> propagation(int rounds) {
  SystemClock clock;
  ServerBackend backendA({});
  ServerBackend backendB({});
  Store a(clock);
  Store b(clock);
  a.open(backendA);
  b.open(backendB);
  std::vector<double> millis;
  bool heard = false;
  auto stop = b.subscribe([&](const std::vector<Change>&) { heard = true; });
  for (int i = 0; i < rounds; ++i) {
    heard = false;
    a.commit({Write::set("orgs/local/appointments/p" + std::to_string(i), row(i))});
    const auto committed = std::chrono::steady_clock::now();
    while (!heard) {
      if (backendB.hasNews()) b.catchUp();
      if (!heard) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    millis.push_back(Micros(std::chrono::steady_clock::now() - committed).count() / 1000);
  }
  stop();
  return millis;
}

struct Startup {
  double bootMs = 0;
  double loadedMs = 0;
};

// One start of a computer on `backend`, as the host makes it.
Startup startOnce(StoreBackend& backend) {
  SystemClock clock;
  app::Services services;
  services.clock = &clock;
  services.storeBackend = &backend;
  app::CommandTable table(services);
  app::addBootCommands(table);
  identity::PageSession page;
  const auto begin = std::chrono::steady_clock::now();
  const std::string answer = table.call(page, "boot", "{}");
  if (answer.rfind(R"({"ok":{"practiceExists":true)", 0) != 0) throw std::runtime_error(answer);
  Startup startup;
  startup.bootMs = Micros(std::chrono::steady_clock::now() - begin).count() / 1000;
  while (services.store->loadSome(std::chrono::milliseconds(4))) {
  }
  startup.loadedMs = Micros(std::chrono::steady_clock::now() - begin).count() / 1000;
  return startup;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

void startupOnHistory() {
  const std::filesystem::path dir = benchFolder() / "history";
  history::HistoryShape shape;
  shape.today = history::practiceToday();
  const history::HistoryFigures figures = history::writePracticeHistory(dir, shape);
  std::unique_ptr<LocalDb> local = LocalDb::open(dir);

  constexpr const char* kDatabase = "quelvo_bench_history";
  PGconn* admin = PQconnectdb("");
  PQclear(PQexec(admin, "DROP DATABASE IF EXISTS quelvo_bench_history WITH (FORCE)"));
  PQclear(PQexec(admin, "CREATE DATABASE quelvo_bench_history"));
  PQfinish(admin);
  ServerBackend server(ServerParams{{"dbname", kDatabase}});
  const auto moveBegin = std::chrono::steady_clock::now();
  server.moveInto(local->load());
  std::printf(
      "ten years of history: %lld documents, %.0f MB of JSON, moved to the server in %.1f s\n",
      static_cast<long long>(figures.documents), figures.jsonBytes / 1e6,
      std::chrono::duration<double>(std::chrono::steady_clock::now() - moveBegin).count());

  startOnce(*local);
  startOnce(server);  // the first start on the server also makes its lookups
  std::vector<double> localBoot, localLoaded, serverBoot, serverLoaded;
  for (int round = 0; round < 3; ++round) {
    const Startup onFile = startOnce(*local);
    const Startup onServer = startOnce(server);
    localBoot.push_back(onFile.bootMs);
    localLoaded.push_back(onFile.loadedMs);
    serverBoot.push_back(onServer.bootMs);
    serverLoaded.push_back(onServer.loadedMs);
  }
  const auto print = [](const char* what, double server, double file) {
    const double ratio = server / file;
    std::printf(
        "start-up on the history, %s: %.0f ms on the server vs %.0f ms on the file: "
        "%.2fx (target <= 1.5x) %s\n",
        what, server, file, ratio, ratio <= 1.5 ? "MET" : "NOT MET");
  };
  // The first screen's few milliseconds are mostly the connection and its first round trips;
  // against a whole start of the window (over a second) they are noise, so they carry no target
  // here: the window's start on either is timed by the start-up measurement.
  std::printf(
      "start-up on the history, first screen: %.0f ms on the server vs %.0f ms on the file "
      "(connecting included; no target of its own)\n",
      median(serverBoot), median(localBoot));
  print("everything loaded", median(serverLoaded), median(localLoaded));
}

}  // namespace
}  // namespace quelvo

int main(int argc, char** argv) {
  if (std::getenv("PGHOST") == nullptr) {
    std::printf("sin servidor PostgreSQL (PGHOST no está definido): no se mide nada\n");
    return 0;
  }
  quelvo::bench::initializeShuffled(argc, argv);
  quelvo::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const quelvo::bench::Timing server = reporter.get("BM_ServerCommit");
  const quelvo::bench::Timing local = reporter.get("BM_LocalCommit");
  const double ratio = local.wall > 0 ? server.wall / local.wall : 0;
  std::printf(
      "commit through the server vs the local file: %.1f us vs %.1f us wall: %.2fx "
      "(target <= 3x) %s\n",
      server.wall, local.wall, ratio, ratio > 0 && ratio <= 3 ? "MET" : "NOT MET");
  const double roundTrip = reporter.get("BM_ServerRoundTrip").wall;
  if (roundTrip > 0 && local.wall > 0) {
    std::printf(
        "one bare round trip to this server (SELECT 1): %.1f us wall, %.2fx the local commit: "
        "the floor of any commit through it; the commit takes %.2f of them\n",
        roundTrip, roundTrip / local.wall, server.wall / roundTrip);
  }
  const double flush = reporter.get("BM_DiskFlush").wall;
  const std::string fsync = quelvo::serverSetting("fsync");
  std::printf(
      "one flush of this disk: %.1f us wall; the local file flushes at every commit, and so "
      "does the server with fsync on (this server: fsync=%s, synchronous_commit=%s)\n",
      flush, fsync.c_str(), quelvo::serverSetting("synchronous_commit").c_str());

  std::vector<double> millis = quelvo::propagation(300);
  std::sort(millis.begin(), millis.end());
  const double median = millis[millis.size() / 2];
  const double p99 = millis[millis.size() * 99 / 100];
  std::printf(
      "propagation to another store's listener: median %.2f ms (target <= 50) %s, "
      "p99 %.2f ms (target <= 250) %s\n",
      median, median <= 50 ? "MET" : "NOT MET", p99, p99 <= 250 ? "MET" : "NOT MET");
  quelvo::startupOnHistory();
  benchmark::Shutdown();
  return 0;
}
