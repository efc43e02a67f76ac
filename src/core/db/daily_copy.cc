#include "core/db/daily_copy.h"

#include <iostream>
#include <string>
#include <system_error>

#include "core/db/copy_check.h"
#include "core/db/path_text.h"
#include "core/db/private_files.h"
#include "core/db/sqlite_connection.h"
#include "core/db/temporary_name.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace quelvo {
namespace {

namespace fs = std::filesystem;

// Pages copied between two looks at whether the copy was cancelled (4 MB of 4 KB pages).
constexpr int kPagesPerStep = 1024;

// The copy gives way to the window and the page, yet is never starved on a busy computer: the
// lowest ordinary priority, not an idle-only one.
void runAtLowPriority() {
#if defined(_WIN32)
  SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_LOWEST);
#elif defined(__linux__)
  // On Linux the nice value is the calling thread's own.
  setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 19);
#endif
}

fs::path withSuffix(const fs::path& path, std::string_view suffix) {
  fs::path out = path;
  out += fs::path(std::string(suffix));
  return out;
}

// The file and the companions SQLite may leave beside it.
void removeDatabaseFile(const fs::path& file) {
  std::error_code ignored;
  for (std::string_view companion : {"", "-journal", "-wal", "-shm"}) {
    fs::remove(withSuffix(file, companion), ignored);
  }
}

sqlite3* openFile(const fs::path& file, int flags) {
  std::error_code ec;
  fs::path absolute = fs::absolute(file, ec);
  // An absolute path never starts with "file:", so it is never read as a URI.
  std::string name = pathToText(ec ? file : absolute);
  sqlite3* connection = nullptr;
  if (sqlite3_open_v2(name.c_str(), &connection, flags | SQLITE_OPEN_NOMUTEX, nullptr) !=
      SQLITE_OK) {
    sqlite3_close_v2(connection);
    return nullptr;
  }
  sqlite3_busy_timeout(connection, 5000);
  return connection;
}

// Whether the open transaction of `connection` sees at least one document; false on any error.
bool holdsDocuments(sqlite3* connection) {
  sqlite3_stmt* exists = nullptr;
  bool found = false;
  if (sqlite3_prepare_v2(connection, "SELECT EXISTS (SELECT 1 FROM docs)", -1, &exists, nullptr) ==
          SQLITE_OK &&
      sqlite3_step(exists) == SQLITE_ROW) {
    found = sqlite3_column_int(exists, 0) != 0;
  }
  sqlite3_finalize(exists);
  return found;
}

// Whether the database of `connection` keeps its journal in a write-ahead log, where a reader's
// snapshot never holds a writer back. Other journal modes (a file system without shared memory
// refuses the log) lock writers out for as long as a reader's transaction lasts.
bool inWalMode(sqlite3* connection) {
  sqlite3_stmt* mode = nullptr;
  bool wal = false;
  if (sqlite3_prepare_v2(connection, "PRAGMA journal_mode", -1, &mode, nullptr) == SQLITE_OK &&
      sqlite3_step(mode) == SQLITE_ROW) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(mode, 0));
    wal = text != nullptr && std::string_view(text) == "wal";
  }
  sqlite3_finalize(mode);
  return wal;
}

// What the library says of the last failure on `handle`, as the page is told it.
std::string libraryError(sqlite3* handle) { return localDbError(sqlite3_errmsg(handle)).what(); }

}  // namespace

fs::path DailyCopy::temporaryName(const fs::path& dest) { return temporaryNameFor(dest); }

bool DailyCopy::isTemporaryName(std::string_view name) {
  return name.find(kTemporaryMark) != std::string_view::npos;
}

std::unique_ptr<DailyCopy> DailyCopy::start(const fs::path& databaseFile, const fs::path& dest,
                                            DailyCopyOptions options,
                                            std::function<void()> whenDone) {
  sqlite3* snapshot = openFile(databaseFile, SQLITE_OPEN_READONLY);
  if (snapshot == nullptr) return nullptr;
  // The snapshot: a read transaction begun here, on the starting thread, and held until every
  // page is copied, so later commits never reach the copy.
  if (sqlite3_exec(snapshot, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK ||
      !holdsDocuments(snapshot)) {
    sqlite3_close_v2(snapshot);  // an empty database is never copied
    return nullptr;
  }
  const bool writersGoOn = inWalMode(snapshot);
  std::unique_ptr<DailyCopy> copy(
      new DailyCopy(snapshot, dest, std::move(options), std::move(whenDone)));
  if (!writersGoOn) copy->wait();
  return copy;
}

DailyCopy::DailyCopy(sqlite3* snapshot, fs::path dest, DailyCopyOptions options,
                     std::function<void()> whenDone)
    : dest_(std::move(dest)),
      options_(std::move(options)),
      whenDone_(std::move(whenDone)),
      snapshot_(snapshot) {
  thread_ = std::thread([this] { run(); });
}

DailyCopy::~DailyCopy() { cancel(); }

void DailyCopy::cancel() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    cancelled_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void DailyCopy::wait() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    hurry_ = true;  // no more waiting for start-up to settle
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

int DailyCopy::stopWhenCancelled(void* copy) {
  return static_cast<DailyCopy*>(copy)->cancelled_ ? 1 : 0;
}

void DailyCopy::run() {
  {
    std::unique_lock<std::mutex> lock(mutex_);
    wake_.wait_for(lock, options_.delay, [&] { return cancelled_ || hurry_; });
  }
  runAtLowPriority();
  const fs::path pages = withSuffix(temporaryName(dest_), ".paginas");
  const fs::path temporary = temporaryName(dest_);
  // Stopped while it waited: nothing has been written, and nothing is.
  bool done = !cancelled_ && copyPages(pages);
  sqlite3_close_v2(snapshot_);  // the snapshot is no longer needed once the pages are out
  snapshot_ = nullptr;
  done = done && !cancelled_ && compact(pages, temporary);
  removeDatabaseFile(pages);
  done = done && !cancelled_;
  // A copy takes the day's name only once it opens and passes its check; nobody is waiting for
  // it, so the console keeps the reason it is missing, and no older copy is trimmed.
  std::string failure = cancelled_ ? std::string() : failure_;
  if (done) {
    if (std::string damage = findCopyDamage(temporary); !damage.empty()) {
      failure = kDamagedCopyMessage + damage;
    }
  }
  if (done && failure.empty() && options_.onStage) options_.onStage("written");
  std::error_code ec;
  if (done && failure.empty()) fs::rename(temporary, dest_, ec);
  if (ec) failure = "No pude reemplazar el archivo: " + ec.message();
  if (!done || !failure.empty()) {
    removeDatabaseFile(temporary);
    if (!failure.empty()) {
      std::cerr << "quelvo: la copia del día " << pathToText(dest_.filename())
                << " no se hizo: " << failure << '\n';
    }
    return;
  }
  succeeded_ = true;
  try {
    if (whenDone_) whenDone_();
  } catch (...) {
    // Trimming old copies is tried again at the next start; the thread must not end in a throw.
  }
}

bool DailyCopy::copyPages(const fs::path& file) {
  removeDatabaseFile(file);
  createOwnerOnlyFile(file);
  sqlite3* out = openFile(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  if (out == nullptr) {
    failure_ = "No pude crear el archivo de la copia.";
    return false;
  }
  int code = SQLITE_ERROR;
  if (sqlite3_backup* backup = sqlite3_backup_init(out, "main", snapshot_, "main")) {
    // The snapshot's read transaction stays open across the steps, so every step reads the
    // database as it was when the copy started.
    do {
      code = sqlite3_backup_step(backup, kPagesPerStep);
      if (options_.onStage) options_.onStage("pages");
    } while (code == SQLITE_OK && !cancelled_);
    sqlite3_backup_finish(backup);
  }
  if (code != SQLITE_DONE) failure_ = libraryError(out);
  sqlite3_close_v2(out);
  return code == SQLITE_DONE;
}

bool DailyCopy::compact(const fs::path& pages, const fs::path& temporary) {
  // The same compacted file "VACUUM INTO" writes of the live database, written from the pages
  // copy instead, which nothing else uses. VACUUM INTO writes with the source's synchronous
  // setting: FULL, so the file is on disk before it is renamed.
  removeDatabaseFile(temporary);
  createOwnerOnlyFile(temporary);  // VACUUM INTO writes into an empty file as into a new one
  sqlite3* source = openFile(pages, SQLITE_OPEN_READWRITE);
  if (source == nullptr) {
    failure_ = "No pude abrir las páginas copiadas.";
    return false;
  }
  // Looked at every thousand steps of the statement, so a cancel ends it within moments; an
  // interrupt sent from another thread could land before the statement starts and be lost.
  sqlite3_progress_handler(source, 1000, &DailyCopy::stopWhenCancelled, this);
  std::error_code ec;
  const fs::path absolute = fs::absolute(temporary, ec);
  const std::string target = pathToText(ec ? temporary : absolute);
  sqlite3_stmt* vacuum = nullptr;
  bool done =
      sqlite3_exec(source, "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr) == SQLITE_OK &&
      sqlite3_prepare_v2(source, "VACUUM INTO ?1", -1, &vacuum, nullptr) == SQLITE_OK &&
      sqlite3_bind_text(vacuum, 1, target.c_str(), -1, SQLITE_TRANSIENT) == SQLITE_OK &&
      sqlite3_step(vacuum) == SQLITE_DONE;
  if (!done) failure_ = libraryError(source);
  sqlite3_finalize(vacuum);
  sqlite3_close_v2(source);
  return done;
}

}  // namespace quelvo
