// LoadedPractice: a practice of the practice-history generator written into a fresh temporary
// folder and opened as the program keeps it: the store on the SQLite file with the appointment
// book's layout (and what else the benchmark declares), its large collections loaded, and "now"
// pinned on a fake clock. The folder goes when the practice does. DeskPractice adds the
// program's command table over it, with the front desk signed in on one page.
// PracticesByYears keeps one practice per number of years, made on first use, for the
// benchmarks that compare a store of one year with one of ten. Single-threaded, like the
// benchmarks that use it.
#ifndef QUELVO_BENCH_LOADED_PRACTICE_H_
#define QUELVO_BENCH_LOADED_PRACTICE_H_

#include <stdlib.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "core/app/command_table.h"
#include "core/app/commands.h"
#include "core/app/services.h"
#include "core/appointments/store_layout.h"
#include "core/db/local_db.h"
#include "core/identity/page_session.h"
#include "core/store/store.h"
#include "history/practice_history.h"
#include "testing/fake_clock.h"

namespace quelvo::bench {

struct LoadedPractice {
  // `folderName` names the temporary folder ("quelvo-report-bench" and a unique ending);
  // `declareMore` declares on the store, before it opens, what the benchmark needs beside the
  // appointment book.
  LoadedPractice(const std::string& folderName, const history::HistoryShape& shape,
                 int64_t nowMillis, const std::function<void(Store&)>& declareMore = {})
      : clock(nowMillis) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / (folderName + "-XXXXXX")).string();
    dir = mkdtemp(pattern.data());
    figures = history::writePracticeHistory(dir, shape);
    db = LocalDb::open(dir);
    store = std::make_shared<Store>(clock);
    appointments::declareStoreLayout(*store);
    if (declareMore) declareMore(*store);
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
  std::shared_ptr<Store> store;  // shared with the command table's services, which go first
  history::HistoryFigures figures;
};

struct DeskPractice : public LoadedPractice {
  DeskPractice(const std::string& folderName, const history::HistoryShape& shape, int64_t nowMillis,
               const std::function<void(Store&)>& declareMore = {})
      : LoadedPractice(folderName, shape, nowMillis, declareMore) {
    services.store = store;
    table = app::buildCommandTable(services);
    page.memberId = figures.frontDeskMemberId;
  }

  std::string call(std::string_view name, std::string_view args) {
    return table->call(page, name, args);
  }

  app::Services services{&clock, nullptr, nullptr, nullptr};
  std::unique_ptr<app::CommandTable> table;
  identity::PageSession page;
};

// The practice of `shape` with as many years of history as asked, each made once. `Practice` is
// built from a folder name, a shape and "now", as LoadedPractice is.
template <typename Practice = LoadedPractice>
class PracticesByYears {
 public:
  PracticesByYears(std::string folderName, history::HistoryShape shape, int64_t nowMillis)
      : folderName_(std::move(folderName)), shape_(std::move(shape)), nowMillis_(nowMillis) {}

  Practice& ofYears(int years) {
    auto& slot = practices_[years];
    if (!slot) {
      history::HistoryShape shape = shape_;
      shape.years = years;
      slot = std::make_unique<Practice>(folderName_, shape, nowMillis_);
    }
    return *slot;
  }
  // Removes every practice's folder now, before the program's static objects go.
  void clear() { practices_.clear(); }

 private:
  std::string folderName_;
  history::HistoryShape shape_;
  int64_t nowMillis_;
  std::map<int, std::unique_ptr<Practice>> practices_;
};

}  // namespace quelvo::bench

#endif  // QUELVO_BENCH_LOADED_PRACTICE_H_
