// The insurer report ("Prestaciones por obra social") for a month of the practice-history
// generator's busier practice (5 professionals, 80 appointments a day) on a store of 1 and of
// 10 years, kept as the program keeps it (the store on the SQLite file, appointments loaded), in
// one run. The month is read a day at a time through the `localDate` index, so the 10-year
// month may cost at most 1.3x the 1-year one; its absolute time is printed beside the ratio
// (the target is 50 ms). Ratios are taken on CPU time, medians of shuffled repetitions: the build
// machine is shared.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "core/appointments/insurer_report.h"
#include "core/locale/practice_time.h"
#include "core/store/store_refs.h"
#include "loaded_practice.h"
#include "ratio_reporter.h"

namespace quelvo {
namespace {

constexpr int kProfessionals = 5;
constexpr int kPerDay = 80;  // appointments of the whole practice on a working day
constexpr char kToday[] = "2026-03-04";
constexpr char kMonth[] = "2026-02";  // the last whole month, all of it settled

// The busier practice with as many years as asked, "now" at 07:00 of kToday.
bench::PracticesByYears<>& practices() {
  static bench::PracticesByYears<> all(
      "quelvo-report-bench",
      {.professionals = kProfessionals, .appointmentsPerDay = kPerDay, .today = kToday},
      locale::practiceInstant(kToday, 7 * 60));
  return all;
}
bench::LoadedPractice& practice(int years) { return practices().ofYears(years); }

void BM_MonthReport(benchmark::State& state) {
  const identity::Caller desk{"u-desk", "local", "SECRETARIA", std::nullopt};
  bench::LoadedPractice& p = practice(static_cast<int>(state.range(0)));
  const StoreRefs db(*p.store);
  size_t visits = 0;
  for (auto _ : state) {
    const appointments::InsurerReport report =
        appointments::insurerReport(db, desk, {kMonth, std::nullopt, true});
    visits = report.visits;
    benchmark::DoNotOptimize(visits);
  }
  state.counters["visits"] = static_cast<double>(visits);
  if (visits == 0) state.SkipWithError("the month holds no visits");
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
  benchmark::RegisterBenchmark("month_report", BM_MonthReport)
      ->Arg(1)
      ->Arg(10)
      // Repetitions of both shuffled together, compared by their medians: the machine is
      // shared, and its speed drifts between one long run of each by more than the margin.
      ->MinTime(0.5)
      ->Repetitions(7)
      ->Unit(benchmark::kMillisecond);
  bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const bench::Timing tenYears = reporter.get("month_report/10");
  bench::printRatio("month report 10 years vs 1 year", tenYears, reporter.get("month_report/1"),
                    1.3);
  std::printf("month report on 10 years: %.2f ms CPU, %.2f ms wall (target <= 50 ms)\n",
              tenYears.cpu / 1000, tenYears.wall / 1000);
  practices().clear();
  benchmark::Shutdown();
  return 0;
}
