// The document store against the raw work it stands on, in one run:
//   open     Store::open and the first read of a collection of 200 000 appointment-shaped
//            documents from LocalDb (which makes the collection resident), against a raw
//            "SELECT path, data" with a simdjson parse of every row   (target ≤ 1.5×); the
//            backend's own scan is timed too, to show what of the open is the store's
//   commit   a one-write Store::commit against LocalDb::commit of the same row (target ≤ 1.3×)
//   query    one equality filter over a 100 000-document collection (reported); and a day's
//            query asked again while the 200 000 documents still load in the background (the
//            agenda's watches after a commit, the booking dialog after the agenda), against the
//            same query on the loaded collection                      (target <= 1.3x)
//   memory   resident memory the opened documents hold, against their JSON text (target ≤ 3×)
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <simdjson.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/base/clock.h"
#include "core/db/local_db.h"
#include "core/store/json.h"
#include "core/store/memory_backend.h"
#include "core/store/store.h"
#include "ratio_reporter.h"

namespace quelvo {
namespace {

constexpr int kOpenDocuments = 200000;
constexpr int kQueryDocuments = 100000;
constexpr int kDays = 200;  // the query's filter matches one day: 1/200 of the collection
constexpr std::string_view kCollection = "orgs/local/appointments";

std::string padded(int n, int width) {
  std::string digits = std::to_string(n);
  return std::string(width > static_cast<int>(digits.size()) ? width - digits.size() : 0, '0') +
         digits;
}

// An appointment as booking writes it.
Map appointment(int i) {
  const int64_t start = 1772900000000 + static_cast<int64_t>(i % kDays) * 86400000 +
                        static_cast<int64_t>(i % 40) * 900000;
  const std::string professional = "Prof" + padded(i % 12, 16);
  const std::string lock = "Lk" + padded(i, 18);
  return Map{
      {"professionalId", professional},
      {"professionalName", "Fernández, María José"},
      {"patientDni", padded(20000000 + i, 8)},
      {"patientName", "González, Juan " + std::to_string(i)},
      {"patientPhone", "+549114" + padded(i, 7)},
      {"typeId", "control"},
      {"typeName", "Control"},
      {"room", "Consultorio 2"},
      {"startsAt", Timestamp::fromMillis(static_cast<double>(start))},
      {"endsAt", Timestamp::fromMillis(static_cast<double>(start + 1200000))},
      {"localDate",
       "2026-" + padded(3 + (i % kDays) / 31, 2) + "-" + padded(1 + (i % kDays) % 31, 2)},
      {"status", "RESERVADO"},
      {"source", "SECRETARIA"},
      {"isOverbook", false},
      {"lockIds", Array{lock + "a", lock + "b", lock + "c", lock + "d"}},
      {"insurerId", "osde"},
      {"insurerName", "OSDE"},
      {"memberNumber", padded(60000000 + i, 11)},
      {"copay", 1500},
      {"reason", Value()},
      {"reminderDueAt", Timestamp::fromMillis(static_cast<double>(start - 86400000))},
      {"reminderSentAt", Value()},
      {"createdBy", "u-Ab3dEf6hIj9k"},
      {"updatedBy", "u-Ab3dEf6hIj9k"},
      {"createdAt", Timestamp::fromMillis(1772800000000)},
      {"updatedAt", Timestamp::fromMillis(1772800000000)},
  };
}

std::string appointmentPath(std::string_view collection, int i) {
  return std::string(collection) + "/A" + padded(i, 19);
}

size_t residentBytes() {
  std::ifstream statm("/proc/self/statm");
  size_t pages = 0;
  size_t resident = 0;
  statm >> pages >> resident;
  return resident * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

struct Fixture {
  std::filesystem::path dir;
  std::unique_ptr<LocalDb> db;
  size_t jsonBytes = 0;
  MemoryBackend queryRows;

  Fixture() {
    dir =
        std::filesystem::temp_directory_path() / ("quelvo-store-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    db = LocalDb::open(dir);
    std::vector<Op> ops;
    for (int i = 0; i < kOpenDocuments; ++i) {
      std::string json = encodeDocument(appointment(i));
      jsonBytes += json.size();
      ops.push_back({appointmentPath("orgs/local/appointments", i), std::move(json)});
      if (ops.size() == 20000) {
        db->commit(ops);
        ops.clear();
      }
    }
    db->commit(ops);
    for (int i = 0; i < kQueryDocuments; ++i) {
      queryRows.putRow(appointmentPath("orgs/local/appointments", i),
                       encodeDocument(appointment(i)));
    }
  }
  ~Fixture() {
    db.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

Fixture& fixture() {
  static Fixture instance;
  return instance;
}

void BM_RawSelectAndParse(benchmark::State& state) {
  const std::string file = (fixture().dir / LocalDb::kFileName).string();
  sqlite3* handle = nullptr;
  sqlite3_open_v2(file.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr);
  simdjson::dom::parser parser;
  for (auto _ : state) {
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(handle, "SELECT path, data FROM docs", -1, &stmt, nullptr);
    size_t fields = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
      auto bytes = static_cast<size_t>(sqlite3_column_bytes(stmt, 1));
      benchmark::DoNotOptimize(sqlite3_column_text(stmt, 0));
      simdjson::dom::object object;
      if (parser.parse(data, bytes).get(object) == simdjson::SUCCESS) fields += object.size();
    }
    sqlite3_finalize(stmt);
    benchmark::DoNotOptimize(fields);
  }
  sqlite3_close(handle);
}

// The backend's own share of an open: scanning the collection's rows.
void BM_BackendScan(benchmark::State& state) {
  for (auto _ : state) {
    size_t bytes = 0;
    fixture().db->scan(kCollection, "", [&](int64_t, std::string_view, std::string_view data) {
      bytes += data.size();
      return true;
    });
    benchmark::DoNotOptimize(bytes);
  }
}

// Opening and loading the whole collection into memory, as the program does in the background
// after it starts.
std::unique_ptr<Store> openAndLoad(const Clock& clock) {
  auto store = std::make_unique<Store>(clock);
  store->open(*fixture().db);
  store->loadInBackground(std::string(kCollection));
  while (store->loadSome(std::chrono::seconds(10))) {
  }
  return store;
}

void BM_StoreOpen(benchmark::State& state) {
  SystemClock clock;
  for (auto _ : state) {
    auto store = openAndLoad(clock);
    state.PauseTiming();  // tearing down is not part of opening
    store.reset();
    state.ResumeTiming();
  }
}

void BM_RawCommit(benchmark::State& state) {
  const Op op{appointmentPath("orgs/local/bench", 1), encodeDocument(appointment(1))};
  for (auto _ : state) fixture().db->commit({op});
}

void BM_StoreCommit(benchmark::State& state) {
  SystemClock clock;
  Store store(clock);
  store.open(*fixture().db);
  // The write is built once: making its data is the caller's work, not the store's.
  const std::vector<Write> writes{
      Write::set(appointmentPath("orgs/local/bench", 1), appointment(1))};
  for (auto _ : state) store.commit(writes);
}

// A store over the 200 000 documents whose days are looked up while they load.
std::unique_ptr<Store> storeWithDayLookup(const Clock& clock) {
  auto store = std::make_unique<Store>(clock);
  store->addEqualityIndex(std::string(kCollection), "localDate", Store::WhileLoading::kLookUp);
  store->open(*fixture().db);
  store->loadInBackground(std::string(kCollection));
  return store;
}

const QuerySpec& dayQuery() {
  static const QuerySpec spec{std::string(kCollection), {{"localDate", "==", "2026-03-07"}}};
  return spec;
}

void BM_DayAgainDuringLoad(benchmark::State& state) {
  SystemClock clock;
  auto store = storeWithDayLookup(clock);
  store->loadSome(std::chrono::milliseconds(5));  // under way, far from its end
  if (!store->hasBackgroundLoad()) {
    state.SkipWithError("the load ended before the queries");
    return;
  }
  size_t found = store->query(dayQuery()).size();
  for (auto _ : state) found = store->query(dayQuery()).size();
  benchmark::DoNotOptimize(found);
}

void BM_DayAgainLoaded(benchmark::State& state) {
  SystemClock clock;
  auto store = storeWithDayLookup(clock);
  while (store->loadSome(std::chrono::seconds(10))) {
  }
  size_t found = store->query(dayQuery()).size();
  for (auto _ : state) found = store->query(dayQuery()).size();
  benchmark::DoNotOptimize(found);
}

void BM_QueryOneEquality(benchmark::State& state) {
  SystemClock clock;
  Store store(clock);
  store.open(fixture().queryRows);
  QuerySpec spec{"orgs/local/appointments", {{"localDate", "==", "2026-03-07"}}};
  size_t found = 0;
  for (auto _ : state) found = store.query(spec).size();
  state.counters["matches"] = static_cast<double>(found);
}

void printMemoryRatio() {
  Fixture& f = fixture();
  SystemClock clock;
  malloc_trim(0);
  size_t before = residentBytes();
  auto store = openAndLoad(clock);
  malloc_trim(0);  // what the allocator keeps of freed temporaries is not the store's
  size_t after = residentBytes();
  double ratio = static_cast<double>(after - before) / static_cast<double>(f.jsonBytes);
  std::printf(
      "\nmemory: %d documents, %.1f MB of JSON (%.0f bytes each), %.1f MB resident: %.2fx "
      "(target <= 3x) %s\n",
      kOpenDocuments, static_cast<double>(f.jsonBytes) / 1e6,
      static_cast<double>(f.jsonBytes) / kOpenDocuments, static_cast<double>(after - before) / 1e6,
      ratio, ratio <= 3 ? "MET" : "NOT MET");
}

}  // namespace
}  // namespace quelvo

int main(int argc, char** argv) {
  using namespace quelvo;
  bench::initializeShuffled(argc, argv);
  fixture();
  printMemoryRatio();

  benchmark::RegisterBenchmark("open/raw_select_parse", BM_RawSelectAndParse)
      ->Unit(benchmark::kMillisecond)
      ->Iterations(1)
      ->Repetitions(7);
  benchmark::RegisterBenchmark("open/backend_scan", BM_BackendScan)
      ->Unit(benchmark::kMillisecond)
      ->Iterations(1)
      ->Repetitions(7);
  benchmark::RegisterBenchmark("open/store", BM_StoreOpen)
      ->Unit(benchmark::kMillisecond)
      ->Iterations(1)
      ->Repetitions(7);
  benchmark::RegisterBenchmark("commit/raw_localdb", BM_RawCommit)
      ->Unit(benchmark::kMicrosecond)
      ->Iterations(5000)
      ->Repetitions(9);
  benchmark::RegisterBenchmark("commit/store", BM_StoreCommit)
      ->Unit(benchmark::kMicrosecond)
      ->Iterations(5000)
      ->Repetitions(9);
  benchmark::RegisterBenchmark("query/one_equality_100k", BM_QueryOneEquality)
      ->Unit(benchmark::kMillisecond)
      ->Iterations(20)
      ->Repetitions(5);

  benchmark::RegisterBenchmark("query/day_again_loading", BM_DayAgainDuringLoad)
      ->Unit(benchmark::kMicrosecond)
      ->Iterations(200)
      ->Repetitions(5);
  benchmark::RegisterBenchmark("query/day_again_loaded", BM_DayAgainLoaded)
      ->Unit(benchmark::kMicrosecond)
      ->Iterations(200)
      ->Repetitions(5);

  bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);

  // Medians of the repetitions, which are shuffled together: a moment when the machine runs fast
  // or slow for a few repetitions of one side does not decide the ratio. Both clocks are printed;
  // on a shared machine the CPU time is the fairer of the two.
  auto ratio = [](const char* name, const bench::Timing& store, const bench::Timing& raw,
                  double target) {
    if (store.cpu <= 0 || raw.cpu <= 0) return;
    const double cpu = store.cpu / raw.cpu;
    std::printf("\n%s: store %.1f us vs raw %.1f us CPU: %.2fx (wall %.2fx; target <= %.1fx) %s",
                name, store.cpu, raw.cpu, cpu, store.wall / raw.wall, target,
                cpu <= target ? "MET" : "NOT MET");
  };
  const bench::Timing open = reporter.get("open/store");
  const bench::Timing scan = reporter.get("open/backend_scan");
  ratio("open", open, reporter.get("open/raw_select_parse"), 1.5);
  if (scan.cpu > 0 && open.cpu > 0) {
    std::printf("\nopen: of which LocalDb::scan %.3f ms CPU, the store's own work %.3f ms",
                scan.cpu / 1e3, (open.cpu - scan.cpu) / 1e3);
  }
  ratio("commit", reporter.get("commit/store"), reporter.get("commit/raw_localdb"), 1.3);
  const bench::Timing equality = reporter.get("query/one_equality_100k");
  if (equality.cpu > 0) {
    std::printf("\nquery: one equality filter over %d documents: %.2f ms CPU (wall %.2f ms)",
                kQueryDocuments, equality.cpu / 1e3, equality.wall / 1e3);
  }
  const double loading = reporter.get("query/day_again_loading").cpu;
  const double loaded = reporter.get("query/day_again_loaded").cpu;
  if (loading > 0 && loaded > 0) {
    std::printf(
        "\nquery: a day again during the load %.1f us vs loaded %.1f us CPU: %.2fx (target <= "
        "1.3x) %s",
        loading, loaded, loading / loaded, loading / loaded <= 1.3 ? "MET" : "NOT MET");
  }
  std::printf("\n");
  benchmark::Shutdown();
  return 0;
}
