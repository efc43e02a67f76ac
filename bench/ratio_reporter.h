// What the benchmark programs share for their printed targets: a console reporter that keeps
// each run's per-iteration times, and the line that prints one ratio against its target.
// Single-threaded, like Google Benchmark's reporting.
#ifndef QUELVO_BENCH_RATIO_REPORTER_H_
#define QUELVO_BENCH_RATIO_REPORTER_H_

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace quelvo::bench {

// Per-iteration times of a run, in microseconds.
struct Timing {
  double cpu = 0;
  double wall = 0;
};

// Keeps each run's times for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.iterations == 0) continue;
      const auto iterations = static_cast<double>(run.iterations);
      timings_[run.benchmark_name()] = {run.cpu_accumulated_time * 1e6 / iterations,
                                        run.real_accumulated_time * 1e6 / iterations};
    }
  }
  // The run named `name`, or `name` followed by "/" and more (such as "/iterations:2000"); zero
  // times when there is none.
  Timing get(const std::string& name) const {
    for (const auto& [run, timing] : timings_) {
      if (run == name || run.rfind(name + "/", 0) == 0) return timing;
    }
    return {};
  }

 private:
  std::map<std::string, Timing> timings_;
};

// Prints `numerator` over `denominator` (CPU, wall beside) and whether it is within `target`.
inline void printRatio(const char* what, const Timing& numerator, const Timing& denominator,
                       double target = 2) {
  const double ratio = denominator.cpu > 0 ? numerator.cpu / denominator.cpu : 0;
  std::printf("%s: %.1f us vs %.1f us CPU (wall %.1f vs %.1f): %.2fx (target <= %gx) %s\n", what,
              numerator.cpu, denominator.cpu, numerator.wall, denominator.wall, ratio, target,
              ratio > 0 && ratio <= target ? "MET" : "NOT MET");
}

}  // namespace quelvo::bench

#endif  // QUELVO_BENCH_RATIO_REPORTER_H_
