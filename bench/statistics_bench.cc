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

#include <chrono>
#include <cstdio>
#include <string>

#include "core/appointments/practice_statistics.h"
#include "core/locale/practice_time.h"
#include "core/store/store_refs.h"
#include "loaded_practice.h"
#include "ratio_reporter.h"

namespace quelvo {
namespace {

constexpr int kProfessionals = 5;
constexpr int kPerDay = 80;  // appointments of the whole practice on a working day
constexpr char kToday[] = "2026-03-04";
// The last twelve whole months, all of them settled.
constexpr char kFrom[] = "2025-03-01";
constexpr char kTo[] = "2026-02-28";

// The busier practice with as many years as asked, "now" at 07:00 of kToday.
bench::PracticesByYears<>& practices() {
  static bench::PracticesByYears<> all(
      "quelvo-figures-bench",
      {.professionals = kProfessionals, .appointmentsPerDay = kPerDay, .today = kToday},
      locale::practiceInstant(kToday, 7 * 60));
  return all;
}
bench::LoadedPractice& practice(int years) { return practices().ofYears(years); }

void BM_YearFigures(benchmark::State& state) {
  const identity::Caller admin{"u-admin", "local", "ADMIN", std::nullopt};
  bench::LoadedPractice& p = practice(static_cast<int>(state.range(0)));
  const StoreRefs db(*p.store);
  int64_t given = 0;
  for (auto _ : state) {
    const appointments::PracticeStatistics figures =
        appointments::practiceStatistics(db, admin, {kFrom, kTo, std::nullopt});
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
    const bench::LoadedPractice& p = practice(years);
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
