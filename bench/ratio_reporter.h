// What the benchmark programs share for their printed targets: a console reporter that keeps
// each run's per-iteration times (the median over a benchmark's repetitions, so repetitions
// shuffled together with another benchmark's see the same machine), and the line that prints
// one ratio against its target.
// Single-threaded, like Google Benchmark's reporting.
#ifndef QUELVO_BENCH_RATIO_REPORTER_H_
#define QUELVO_BENCH_RATIO_REPORTER_H_

#include <benchmark/benchmark.h>

#include <algorithm>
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
      std::vector<Timing>& repetitions = timings_[run.benchmark_name()];
      repetitions.push_back({run.cpu_accumulated_time * 1e6 / iterations,
                             run.real_accumulated_time * 1e6 / iterations});
    }
  }
  // The run named `name`, or `name` followed by "/" and more (such as "/iterations:2000"): the
  // median CPU and the median wall time of its repetitions; zero times when there is none.
  Timing get(const std::string& name) const {
    for (const auto& [run, repetitions] : timings_) {
      if (run == name || run.rfind(name + "/", 0) == 0) {
        return {median(repetitions, &Timing::cpu), median(repetitions, &Timing::wall)};
      }
    }
    return {};
  }

 private:
  static double median(const std::vector<Timing>& repetitions, double Timing::*field) {
    std::vector<double> values;
    values.reserve(repetitions.size());
    for (const Timing& timing : repetitions) values.push_back(timing.*field);
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
  }

  std::map<std::string, std::vector<Timing>> timings_;
};

// benchmark::Initialize with the repetitions of all benchmarks shuffled together, unless the
// command line says otherwise (a later flag wins).
inline void initializeShuffled(int argc, char** argv) {
  std::vector<char*> args(argv, argv + argc);
  std::string interleave = "--benchmark_enable_random_interleaving=true";
  args.insert(args.begin() + 1, interleave.data());
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
}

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
