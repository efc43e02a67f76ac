// The practice's figures ("Estadísticas") for a whole year of the practice-history generator's
// busier practice (5 professionals, 80 appointments a day) on a store of 1 and of 10 years, kept
// as the program keeps it (the store on the SQLite file, appointments loaded), in one run. The
// year is read a day at a time through the `localDate` index, never by a scan of the history: a
// scan would cost ten times as much on ten years, and the 10-year store's year may cost at most
// 1.8x the 1-year one's. (The month report's bound is 1.3x; a year touches twelve times its
// documents, each found by id in the collection's table, which is a few levels deeper and less
// often in the processor's cache on ten years.) Its absolute time is printed beside the ratio
// (the target is 200 ms). Ratios are taken on CPU time, medians of shuffled repetitions: the
// build machine is shared.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "core/appointments/practice_statistics.h"
#include "core/appointments/store_layout.h"
#include "core/db/local_db.h"
#include "core/locale/practice_time.h"
#include "core/store/store.h"
#include "core/store/store_refs.h"
#include "history/practice_history.h"
#include "ratio_reporter.h"

namespace quelvo {
namespace {

namespace fs = std::filesystem;

constexpr int kProfessionals = 5;
constexpr int kPerDay = 80;  // appointments of the whole practice on a working day
constexpr char kToday[] = "2026-03-04";
// The last twelve whole months, all of them settled.
constexpr char kFrom[] = "2025-03-01";
constexpr char kTo[] = "2026-02-28";

class FixedClock final : public Clock {
 public:
  int64_t nowMillis() const override { return locale::practiceInstant(kToday, 7 * 60); }
};

struct Practice {
  fs::path dir;
  std::unique_ptr<LocalDb> db;
  FixedClock clock;
  std::unique_ptr<Store> store;
  history::HistoryFigures figures;
  identity::Caller admin{"u-admin", "local", "ADMIN", std::nullopt};

  explicit Practice(int years) {
    std::string pattern = (fs::temp_directory_path() / "quelvo-figures-bench-XXXXXX").string();
    dir = mkdtemp(pattern.data());
    history::HistoryShape shape;
    shape.professionals = kProfessionals;
    shape.appointmentsPerDay = kPerDay;
    shape.years = years;
    shape.today = kToday;
    figures = history::writePracticeHistory(dir, shape);
    db = LocalDb::open(dir);
    store = std::make_unique<Store>(clock);
    appointments::declareStoreLayout(*store);
    store->open(*db);
    appointments::loadLargeCollectionsInBackground(*store);
    while (store->loadSome(std::chrono::seconds(1))) {
    }
  }
  ~Practice() {
    store.reset();
    db.reset();
    std::error_code ignored;
    fs::remove_all(dir, ignored);
  }
};

std::map<int, std::unique_ptr<Practice>>& practices() {
  static std::map<int, std::unique_ptr<Practice>> all;
  return all;
}

Practice& practice(int years) {
  auto& slot = practices()[years];
  if (!slot) slot = std::make_unique<Practice>(years);
  return *slot;
}

void BM_YearFigures(benchmark::State& state) {
  Practice& p = practice(static_cast<int>(state.range(0)));
  const StoreRefs db(*p.store);
  int64_t given = 0;
  for (auto _ : state) {
    const appointments::PracticeStatistics figures =
        appointments::practiceStatistics(db, p.admin, {kFrom, kTo, std::nullopt});
    given = figures.totals.given;
    benchmark::DoNotOptimize(given);
  }
  state.counters["given"] = static_cast<double>(given);
  if (given == 0) state.SkipWithError("the year holds no appointments");
}

}  // namespace
}  // namespace quelvo

int main(int argc, char** argv) {
  using namespace quelvo;
  bench::initializeShuffled(argc, argv);
  for (int years : {1, 10}) {
    const auto begin = std::chrono::steady_clock::now();
    const Practice& p = practice(years);
    std::printf("practice of %d year(s): %lld appointments, ready in %.1f s\n", years,
                static_cast<long long>(p.figures.appointments),
                std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
  }
  benchmark::RegisterBenchmark("year_figures", BM_YearFigures)
      ->Arg(1)
      ->Arg(10)
      // Repetitions of both shuffled together, compared by their medians: the machine is
      // shared, and its speed drifts between one long run of each by more than the margin.
      ->MinTime(0.5)
      ->Repetitions(7)
      ->Unit(benchmark::kMillisecond);
  bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const bench::Timing tenYears = reporter.get("year_figures/10");
  bench::printRatio("year's figures 10 years vs 1 year", tenYears, reporter.get("year_figures/1"),
                    1.8);
  std::printf("year's figures on 10 years: %.2f ms CPU, %.2f ms wall (target <= 200 ms)\n",
              tenYears.cpu / 1000, tenYears.wall / 1000);
  practices().clear();
  benchmark::Shutdown();
  return 0;
}
