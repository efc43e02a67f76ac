// make_history: writes a practice with years of history into a data folder, for measuring the
// program on it. Usage:
//   make_history DIR [--professionals N] [--per-day N] [--years N] [--days-ahead N]
//                [--today YYYY-MM-DD] [--every-day 1]
// Prints one line of figures: appointments, patients, documents, JSON bytes and seconds.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include "history/practice_history.h"

int main(int argc, char** argv) {
  using quelvo::history::HistoryShape;
  if (argc < 2 || argv[1][0] == '-') {
    std::fprintf(stderr,
                 "uso: make_history CARPETA [--professionals N] [--per-day N] [--years N] "
                 "[--days-ahead N] [--today AAAA-MM-DD] [--every-day 1]\n");
    return 2;
  }
  HistoryShape shape;
  shape.today = quelvo::history::practiceToday();
  for (int i = 2; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    const char* value = argv[i + 1];
    if (option == "--professionals") {
      shape.professionals = std::atoi(value);
    } else if (option == "--per-day") {
      shape.appointmentsPerDay = std::atoi(value);
    } else if (option == "--years") {
      shape.years = std::atoi(value);
    } else if (option == "--days-ahead") {
      shape.daysAhead = std::atoi(value);
    } else if (option == "--today") {
      shape.today = value;
    } else if (option == "--every-day") {
      shape.everyDay = std::atoi(value) != 0;
    } else {
      std::fprintf(stderr, "make_history: opción desconocida %s\n", option.c_str());
      return 2;
    }
  }
  try {
    const auto begin = std::chrono::steady_clock::now();
    const auto figures = quelvo::history::writePracticeHistory(argv[1], shape);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    std::printf("appointments=%lld patients=%lld documents=%lld json_bytes=%lld seconds=%.1f\n",
                static_cast<long long>(figures.appointments),
                static_cast<long long>(figures.patients), static_cast<long long>(figures.documents),
                static_cast<long long>(figures.jsonBytes), seconds);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_history: %s\n", e.what());
    return 1;
  }
  return 0;
}
