// DailyCopy: the day's automatic copy of the database, written on a thread of its own so the
// window never waits for it. The copy is of the database as it was when the copy started: a
// connection of its own holds a read snapshot, taken on the starting thread, for the whole
// copy, and commits made meanwhile through the program's connection do not reach the copy. The
// pages go to a file under a temporary name beside the day's name, which is compacted and only
// then renamed to the day's name: a copy cut short (a crash, the program closed, a restore)
// never leaves a file under the day's name, only a temporary one that the next copy removes.
// Thread-safe: `cancel` and `wait` may be called from any thread; the destructor cancels and
// waits.
#ifndef QUELVO_CORE_DB_DAILY_COPY_H_
#define QUELVO_CORE_DB_DAILY_COPY_H_

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace quelvo {

struct DailyCopyOptions {
  // How long the copy waits, holding its snapshot, before it starts writing: the program's own
  // start-up goes first.
  std::chrono::milliseconds delay{0};
  // Called on the copy's thread at each stage ("pages" after each batch of pages, "written"
  // when the temporary file is complete, just before it is renamed); for tests.
  std::function<void(std::string_view stage)> onStage;
};

class DailyCopy {
 public:
  // The name a copy of `dest` is written under: beside it, unique to this process, and not
  // ending in ".db", so no listing of copies ever counts it.
  static std::filesystem::path temporaryName(const std::filesystem::path& dest);
  // Whether `name` is such a temporary name (of any process).
  static bool isTemporaryName(std::string_view name);

  // Opens `databaseFile` read-only, takes a snapshot of it and, when it holds at least one
  // document, starts writing the copy to `dest`; `whenDone` runs on the copy's thread after a
  // copy that reached `dest`. Answers null when there is nothing to copy or the snapshot cannot
  // be taken. Outside the write-ahead-log journal the snapshot would lock the program's own
  // writes out until the copy ends, so there the copy is written before `start` answers.
  static std::unique_ptr<DailyCopy> start(const std::filesystem::path& databaseFile,
                                          const std::filesystem::path& dest,
                                          DailyCopyOptions options, std::function<void()> whenDone);

  DailyCopy(const DailyCopy&) = delete;
  DailyCopy& operator=(const DailyCopy&) = delete;
  ~DailyCopy();

  // Stops the copy as soon as it can and waits for it; its temporary file is removed.
  void cancel();
  // Waits for the copy to end.
  void wait();
  // True once the copy has reached `dest`.
  bool succeeded() const { return succeeded_; }

 private:
  DailyCopy(sqlite3* snapshot, std::filesystem::path dest, DailyCopyOptions options,
            std::function<void()> whenDone);
  void run();
  bool copyPages(const std::filesystem::path& file);
  bool compact(const std::filesystem::path& pages, const std::filesystem::path& temporary);
  // SQLite's progress handler on the compaction: ends it once the copy is cancelled.
  static int stopWhenCancelled(void* copy);

  std::filesystem::path dest_;
  DailyCopyOptions options_;
  std::function<void()> whenDone_;
  std::mutex mutex_;  // for the wait before the copy
  std::condition_variable wake_;
  bool hurry_ = false;  // guarded by mutex_: `wait` skips what is left of the delay
  // Set under mutex_ (so the wait sees it), read anywhere: the copy looks at it between batches
  // of pages, and the compaction's progress handler while it runs.
  std::atomic<bool> cancelled_ = false;
  sqlite3* snapshot_;  // the copy's thread's once it has started
  std::atomic<bool> succeeded_ = false;
  std::string failure_;  // the copy's thread's: why a step failed, in the library's words
  std::thread thread_;
};

}  // namespace quelvo

#endif  // QUELVO_CORE_DB_DAILY_COPY_H_
