// LoadedPractice: a practice of the practice-history generator written into a fresh temporary
// folder and opened as the program keeps it: the store on the SQLite file with the appointment
// book's layout, its large collections loaded, and "now" pinned on a fake clock. The folder goes
// when the practice does. PracticesByYears keeps one such practice per number of years, made on
// first use, for the benchmarks that compare a store of one year with one of ten.
// Single-threaded, like the benchmarks that use it.
#ifndef QUELVO_BENCH_LOADED_PRACTICE_H_
#define QUELVO_BENCH_LOADED_PRACTICE_H_

#include <stdlib.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <system_error>
#include <utility>

#include "core/appointments/store_layout.h"
#include "core/db/local_db.h"
#include "core/store/store.h"
#include "history/practice_history.h"
#include "testing/fake_clock.h"

namespace quelvo::bench {

struct LoadedPractice {
  // `folderName` names the temporary folder ("quelvo-report-bench" and a unique ending).
  LoadedPractice(const std::string& folderName, const history::HistoryShape& shape,
                 int64_t nowMillis)
      : clock(nowMillis) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / (folderName + "-XXXXXX")).string();
    dir = mkdtemp(pattern.data());
    figures = history::writePracticeHistory(dir, shape);
    db = LocalDb::open(dir);
    store = std::make_unique<Store>(clock);
    appointments::declareStoreLayout(*store);
    store->open(*db);
    appointments::loadLargeCollectionsInBackground(*store);
    while (store->loadSome(std::chrono::seconds(1))) {
    }
  }
  ~LoadedPractice() {
    store.reset();  // before the database it reads
    db.reset();
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }
  LoadedPractice(const LoadedPractice&) = delete;
  LoadedPractice& operator=(const LoadedPractice&) = delete;

  std::filesystem::path dir;
  quelvo::testing::FakeClock clock;
  std::unique_ptr<LocalDb> db;
  std::unique_ptr<Store> store;
  history::HistoryFigures figures;
};

// The practice of `shape` with as many years of history as asked, each made once.
class PracticesByYears {
 public:
  PracticesByYears(std::string folderName, history::HistoryShape shape, int64_t nowMillis)
      : folderName_(std::move(folderName)), shape_(std::move(shape)), nowMillis_(nowMillis) {}

  LoadedPractice& ofYears(int years) {
    auto& slot = practices_[years];
    if (!slot) {
      history::HistoryShape shape = shape_;
      shape.years = years;
      slot = std::make_unique<LoadedPractice>(folderName_, shape, nowMillis_);
    }
    return *slot;
  }
  // Removes every practice's folder now, before the program's static objects go.
  void clear() { practices_.clear(); }

 private:
  std::string folderName_;
  history::HistoryShape shape_;
  int64_t nowMillis_;
  std::map<int, std::unique_ptr<LoadedPractice>> practices_;
};

}  // namespace quelvo::bench

#endif  // QUELVO_BENCH_LOADED_PRACTICE_H_
