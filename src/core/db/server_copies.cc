/*
 * Writes document rows out as standalone SQLite copies and puts such copies back on the server.
 * Manual, daily and safety copies all pass through writeRowsAsCopy, which fills a scratch LocalDb
 * and has vacuumInto produce the destination. A restore reads its source, then saves what the
 * server holds, and replaces the documents last, so a failure in an earlier step stops it before
 * replaceAll.
 */
#include "core/db/server_copies.h"

#include <condition_variable>
#include <iostream>
#include <memory>
#include <mutex>

#include "core/base/store_error.h"
#include "core/db/backups.h"
#include "core/db/daily_copy.h"
#include "core/db/local_db.h"
#include "core/db/private_files.h"

namespace quelvo {

namespace fs = std::filesystem;

void writeRowsAsCopy(const std::vector<DocRow>& rows, const fs::path& dest) {
  // The rows go into a scratch database beside `dest`, which vacuumInto then checks and
  // compacts into place: the same steps, and so the same file, as a copy of the local file.
  fs::path scratch = DailyCopy::temporaryName(dest);
  scratch += ".filas";  // vacuumInto's own temporary file takes the plain temporary name
  std::error_code ec;
  fs::create_directories(scratch, ec);
  if (ec) throw HostError("No pude guardar la copia: " + ec.message() + ".");
  try {
    std::unique_ptr<LocalDb> db = LocalDb::open(scratch);
    std::vector<Op> ops;
    ops.reserve(rows.size());
    for (const DocRow& row : rows) ops.push_back({row.path, row.data});
    db->commit(ops);
    vacuumInto(*db, dest);
  } catch (...) {
    // The error_code overload does not throw on a filesystem error, so a failed cleanup cannot
    // replace the exception being rethrown.
    fs::remove_all(scratch, ec);
    throw;
  }
  fs::remove_all(scratch, ec);
}

void saveServerCopy(ServerBackend& server, const fs::path& dest) {
  writeRowsAsCopy(server.loadAll(), dest);
}

void restoreServerFrom(ServerBackend& server, const fs::path& src, const fs::path& backupsDir,
                       const Clock& clock) {
  // Read into memory before trimBackups runs: `src` may itself lie in `backupsDir`, and trimming
  // could delete it.
  std::vector<DocRow> rows = readCopy(src);
  std::error_code ignored;
  fs::create_directories(backupsDir, ignored);
  keepOwnerOnly(backupsDir);
  try {
    saveServerCopy(server, backupsDir / safetyCopyName(clock.nowMillis()));
  } catch (const HostError& error) {
    throw safetyCopyRefusal(error);
  }
  trimBackups(backupsDir);
  server.replaceAll(rows);
}

void serverDailyBackup(ServerBackend& server, const fs::path& backupsDir,
                       const Clock& clock) noexcept {
  try {
    const std::string name = dailyCopyName(clock.nowMillis());
    const std::string day = name.substr(0, name.size() - 3);  // without ".db"
    std::error_code ec;
    fs::create_directories(backupsDir, ec);
    keepOwnerOnly(backupsDir);
    const bool wrote = server.writeOnceForDay(
        day, [&](const std::vector<DocRow>& rows) { writeRowsAsCopy(rows, backupsDir / name); });
    if (wrote) trimBackups(backupsDir);
  } catch (const std::exception& e) {
    std::cerr << "No se hizo la copia del día desde el servidor: " << e.what() << "\n";
  }
  // A separate try block, so a failed copy above does not keep the change rows from being trimmed.
  try {
    server.trimChanges();
  } catch (const std::exception& e) {
    std::cerr << "No se recortaron los cambios guardados en el servidor: " << e.what() << "\n";
  }
}

std::jthread startServerDailyBackup(ServerParams params, fs::path backupsDir, const Clock& clock,
                                    std::chrono::milliseconds delay) {
  return std::jthread([params = std::move(params), backupsDir = std::move(backupsDir), &clock,
                       delay](const std::stop_token& stop) {
    // Nothing notifies this condition; it exists for the stop-aware wait. The jthread destructor
    // requests a stop and joins, so destroying it during the delay ends the wait at once. Past the
    // check below, the stop token is not consulted again and the join lasts as long as the copy.
    std::mutex mutex;
    std::condition_variable_any wake;
    std::unique_lock lock(mutex);
    wake.wait_for(lock, stop, delay, [] { return false; });  // only a stop ends it early
    if (stop.stop_requested()) return;
    ServerBackend server(params);
    if (server.connected()) serverDailyBackup(server, backupsDir, clock);
  });
}

}  // namespace quelvo
