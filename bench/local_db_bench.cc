// Commit cost through LocalDb against the same statements on a bare sqlite3 connection with the
// same settings: one transaction of 1, 10 and 100 upserts of document-sized rows. LocalDb adds
// only its lock and the kept statements' lookup, so it should stay within 1.2× of the bare
// connection. Also what surviving a power cut costs: a commit of a changed document through
// LocalDb (synchronous=FULL: the log is flushed at every commit) against the same on a bare
// connection with synchronous=NORMAL (a killed process loses nothing, a power cut may lose the
// last commits). Prints the median times and their ratios.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/db/local_db.h"
#include "ratio_reporter.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kSettings =
    "PRAGMA journal_mode=WAL;"
    "PRAGMA synchronous=FULL;"
    "PRAGMA foreign_keys=ON;"
    "CREATE TABLE IF NOT EXISTS docs (path TEXT PRIMARY KEY NOT NULL, data TEXT NOT NULL, "
    "updated INTEGER NOT NULL DEFAULT (strftime('%s','now')));"
    "CREATE TABLE IF NOT EXISTS meta (k TEXT PRIMARY KEY, v TEXT NOT NULL);"
    "INSERT OR IGNORE INTO meta (k, v) VALUES ('app', 'quelvo'), ('schema', '1');";
constexpr const char* kUpsert =
    "INSERT INTO docs (path, data, updated) VALUES (?1, ?2, strftime('%s','now'))\n"
    "ON CONFLICT(path) DO UPDATE SET data = excluded.data, updated = excluded.updated";

class TempDir {
 public:
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "quelvo-bench-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~TempDir() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// The commit path written directly against the library, as a baseline.
class RawDb {
 public:
  // `flushEachCommit` false: synchronous=NORMAL instead of the program's FULL.
  explicit RawDb(const fs::path& file, bool flushEachCommit = true) {
    sqlite3_open_v2(
        file.c_str(), &db_,
        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX,
        nullptr);
    sqlite3_busy_timeout(db_, 5000);
    sqlite3_exec(db_, kSettings, nullptr, nullptr, nullptr);
    if (!flushEachCommit) sqlite3_exec(db_, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    sqlite3_prepare_v3(db_, kUpsert, -1, SQLITE_PREPARE_PERSISTENT, &upsert_, nullptr);
  }
  ~RawDb() {
    sqlite3_finalize(upsert_);
    sqlite3_close(db_);
  }

  void commit(const std::vector<quelvo::Op>& ops) {
    sqlite3_exec(db_, "BEGIN DEFERRED", nullptr, nullptr, nullptr);
    for (const quelvo::Op& op : ops) {
      sqlite3_bind_text64(upsert_, 1, op.path.data(), op.path.size(), SQLITE_STATIC, SQLITE_UTF8);
      sqlite3_bind_text64(upsert_, 2, op.data->data(), op.data->size(), SQLITE_STATIC, SQLITE_UTF8);
      if (sqlite3_step(upsert_) != SQLITE_DONE) std::abort();
      sqlite3_reset(upsert_);
      sqlite3_clear_bindings(upsert_);
    }
    if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) std::abort();
  }

 private:
  sqlite3* db_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
};

// Upserts of about 700-byte documents, the size of a typical appointment.
std::vector<quelvo::Op> upserts(int64_t count) {
  std::vector<quelvo::Op> ops;
  for (int64_t i = 0; i < count; ++i) {
    std::string data = "{\"patientDni\":\"30111" + std::to_string(i) + "\",\"notes\":\"" +
                       std::string(640, 'n') + "\"}";
    ops.push_back(quelvo::Op{"orgs/local/appointments/a" + std::to_string(i), std::move(data)});
  }
  return ops;
}

void BM_LocalDbCommit(benchmark::State& state) {
  TempDir dir;
  auto db = quelvo::LocalDb::open(dir.path());
  auto ops = upserts(state.range(0));
  for (auto _ : state) db->commit(ops);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_RawCommit(benchmark::State& state) {
  TempDir dir;
  RawDb db(dir.path() / "quelvo.db");
  auto ops = upserts(state.range(0));
  for (auto _ : state) db.commit(ops);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// A commit that changes its document every time, as the practice's commits do (a row written
// again unchanged leaves the file as it was, and nothing is flushed): through LocalDb, whose
// commits are flushed, and on the bare connection with synchronous=NORMAL, whose are not.
void changingCommits(benchmark::State& state,
                     const std::function<void(const quelvo::Op&)>& commit) {
  int64_t version = 0;
  for (auto _ : state) {
    commit(quelvo::Op{"orgs/local/appointments/a0", "{\"version\":" + std::to_string(++version) +
                                                        ",\"notes\":\"" + std::string(640, 'n') +
                                                        "\"}"});
  }
}

void BM_FlushedCommit(benchmark::State& state) {
  TempDir dir;
  auto db = quelvo::LocalDb::open(dir.path());
  changingCommits(state, [&](const quelvo::Op& op) { db->commit({op}); });
}

void BM_UnflushedCommit(benchmark::State& state) {
  TempDir dir;
  RawDb db(dir.path() / "quelvo.db", /*flushEachCommit=*/false);
  changingCommits(state, [&](const quelvo::Op& op) { db.commit({op}); });
}

// Repeated, with the repetitions of every side shuffled together (see main), so drift on a
// shared machine touches them alike; the ratios compare medians.
constexpr int kRepetitions = 9;
BENCHMARK(BM_RawCommit)
    ->Arg(1)
    ->Arg(10)
    ->Arg(100)
    ->MinTime(0.1)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_LocalDbCommit)
    ->Arg(1)
    ->Arg(10)
    ->Arg(100)
    ->MinTime(0.1)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_FlushedCommit)->MinTime(0.1)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);
BENCHMARK(BM_UnflushedCommit)->MinTime(0.1)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);

// Keeps the median of each benchmark while printing as usual.
class MedianReporter : public benchmark::ConsoleReporter {
 public:
  MedianReporter() : ConsoleReporter(OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.aggregate_name == "median") {
        realMedians[run.run_name.function_name][run.run_name.args] = run.GetAdjustedRealTime();
        cpuMedians[run.run_name.function_name][run.run_name.args] = run.GetAdjustedCPUTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  using Medians = std::map<std::string, std::map<std::string, double>>;
  Medians realMedians;
  Medians cpuMedians;
};

void printRatios(const char* title, MedianReporter::Medians& medians) {
  std::printf("%s\n", title);
  for (const char* upsertCount : {"1", "10", "100"}) {
    double local = medians["BM_LocalDbCommit"][upsertCount];
    double raw = medians["BM_RawCommit"][upsertCount];
    if (local <= 0 || raw <= 0) continue;
    std::printf("  %3s upserts: %.2fx\n", upsertCount, local / raw);
  }
}

}  // namespace

int main(int argc, char** argv) {
  quelvo::bench::initializeShuffled(argc, argv);
  MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  std::printf("\nLocalDb commit / raw sqlite3 commit, target <= 1.20\n");
  printRatios("median real time:", reporter.realMedians);
  printRatios("median CPU time:", reporter.cpuMedians);
  // Reported, not a target: the price of the disk's own flush, which this machine's disk sets.
  const double flushed = reporter.realMedians["BM_FlushedCommit"][""];
  const double unflushed = reporter.realMedians["BM_UnflushedCommit"][""];
  if (flushed > 0 && unflushed > 0) {
    std::printf(
        "\nSurviving a power cut: a commit of a changed document through LocalDb "
        "(synchronous=FULL, flushed) %.1f us, on a bare connection with synchronous=NORMAL "
        "(lost in a power cut) %.1f us: %.1fx, median real time\n",
        flushed / 1000, unflushed / 1000, flushed / unflushed);
  }
  return 0;
}
