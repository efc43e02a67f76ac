#include "core/db/backups.h"

#include <algorithm>
#include <chrono>
#include <string_view>

#include "core/db/copy_check.h"
#include "core/db/path_text.h"
#include "core/db/private_files.h"
#include "core/db/temporary_name.h"
#include "core/locale/practice_time.h"
#include "core/store/json.h"
#include "core/store/paths.h"

namespace quelvo {
namespace {

namespace fs = std::filesystem;

bool entryExists(const fs::path& path) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(path, ec));
}

// `path` made absolute, with symbolic links, "." and ".." resolved as far as it exists.
fs::path resolved(const fs::path& path) {
  std::error_code ec;
  fs::path absolute = fs::absolute(path, ec);
  if (ec) return path.lexically_normal();
  fs::path canonical = fs::weakly_canonical(absolute, ec);
  return ec ? absolute.lexically_normal() : canonical;
}

// This SQLite reads a name starting with "file:" as a URI; an absolute path never starts that
// way and still names the same file.
std::string sqliteFileName(const fs::path& path) {
  std::error_code ec;
  fs::path absolute = fs::absolute(path, ec);
  return pathToText(ec ? path : absolute);
}

// The file and whatever companions SQLite may have left beside it.
void removeWithCompanions(const fs::path& file) {
  std::error_code ignored;
  for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
    fs::remove(fs::path(file) += suffix, ignored);
  }
}

// What copies cut short (a crash, a restore) left behind; a copy another run of the program is
// writing right now only loses its temporary file, and with it its copy.
void removeTemporaryCopies(const fs::path& folder) {
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (!DailyCopy::isTemporaryName(pathToText(it->path().filename()))) continue;
    std::error_code ignored;
    fs::remove(it->path(), ignored);
  }
}

bool isSafetyCopyName(std::string_view name) { return name.starts_with(kSafetyCopyPrefix); }

// "Error de la base local: disk I/O error." as the middle of a sentence of its own.
std::string withoutFinalPoint(std::string text) {
  while (!text.empty() && text.back() == '.') text.pop_back();
  return text;
}

}  // namespace

void checkIsQuelvoCopy(const fs::path& src) {
  std::string error;
  std::unique_ptr<Connection> copy = openReadOnly(src, error);
  if (!copy) throw HostError("No pude abrir ese archivo.");
  bool isQuelvo = false;
  try {
    Statement app(*copy, "SELECT v FROM meta WHERE k = 'app'");
    if (sqlite3_step(app.get()) == SQLITE_ROW) {
      const auto* value = reinterpret_cast<const char*>(sqlite3_column_text(app.get(), 0));
      isQuelvo = value != nullptr && std::string_view(value) == "quelvo";
    }
  } catch (const HostError&) {
    // Not a database, or one without `meta`.
  }
  if (!isQuelvo) throw HostError("Ese archivo no es una copia de Quelvo.");
  // A copy whose first page reads but whose others are damaged would replace healthy data.
  if (std::string damage = findCopyDamage(src); !damage.empty()) {
    throw HostError(std::string(kDamagedSourceMessage) + damage);
  }
}

std::vector<DocRow> readCopy(const fs::path& src) {
  checkIsQuelvoCopy(src);
  std::string error;
  std::unique_ptr<Connection> copy = openReadOnly(src, error);
  if (!copy) throw HostError("No pude abrir ese archivo.");
  std::vector<DocRow> rows;
  try {
    // The order they were stored in, which is the order a restored file keeps.
    Statement select(*copy, "SELECT path, data FROM docs ORDER BY rowid");
    int code;
    while ((code = sqlite3_step(select.get())) == SQLITE_ROW) {
      const auto* path = reinterpret_cast<const char*>(sqlite3_column_text(select.get(), 0));
      const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(select.get(), 1));
      if (path == nullptr || data == nullptr) throw HostError("fila sin ruta o sin datos");
      rows.push_back(DocRow{path, data});
    }
    if (code != SQLITE_DONE) throw localDbError(copy->lastError());
  } catch (const HostError&) {
    // A database of this program without its documents table, or with rows no copy has.
    throw HostError("Ese archivo no es una copia de Quelvo.");
  }
  // What goes in is documents and nothing else: each is a path of plain segments holding a JSON
  // object, as the program itself writes them.
  for (const DocRow& row : rows) {
    bool whole = !row.path.empty() && isNormalizedPath(row.path);
    if (whole) {
      try {
        scanTextFields(row.data, {}, [](size_t, std::string_view) {});
      } catch (const StoreError&) {
        whole = false;
      }
    }
    if (!whole) {
      throw HostError(std::string(kDamagedSourceMessage) + "el documento " + row.path +
                      " no se puede leer.");
    }
  }
  return rows;
}

HostError safetyCopyRefusal(const HostError& failure) {
  return HostError("No pude guardar la copia de seguridad antes de restaurar: " +
                   withoutFinalPoint(failure.what()) + ". No restauré nada.");
}

namespace {

// Moves everything the log holds into the database file and empties the log, so the file alone
// is the whole database. Throws the library's error when the log could not be emptied.
void checkpointWholly(Connection& connection) {
  Statement checkpoint(connection, "PRAGMA wal_checkpoint(TRUNCATE)");
  // One row: busy (0 when the log was emptied), frames in the log, frames moved.
  if (sqlite3_step(checkpoint.get()) != SQLITE_ROW) throw localDbError(connection.lastError());
  if (sqlite3_column_int(checkpoint.get(), 0) != 0) {
    throw HostError("No pude restaurar: la base está ocupada. No restauré nada.");
  }
}

// Writes `rows` into a new database at `staging`, made as the live one is made (openDatabase:
// its own tables, settings and `meta`), checks it and closes it with its log emptied into it.
// Nothing of the file the rows came from but the rows themselves is in it: no trigger, view,
// table or setting. Throws HostError "No pude preparar la copia: …" and leaves no file.
void buildRestoredDatabase(const std::vector<DocRow>& rows, const fs::path& staging) {
  removeWithCompanions(staging);
  try {
    std::string error;
    std::unique_ptr<Connection> fresh = openDatabase(staging, error);
    if (!fresh) throw HostError(error);
    fresh->execute("BEGIN");
    {
      Statement insert(*fresh, "INSERT INTO docs (path, data) VALUES (?1, ?2)");
      for (const DocRow& row : rows) {
        sqlite3_reset(insert.get());
        if (sqlite3_bind_text64(insert.get(), 1, row.path.data(), row.path.size(), SQLITE_STATIC,
                                SQLITE_UTF8) != SQLITE_OK ||
            sqlite3_bind_text64(insert.get(), 2, row.data.data(), row.data.size(), SQLITE_STATIC,
                                SQLITE_UTF8) != SQLITE_OK ||
            sqlite3_step(insert.get()) != SQLITE_DONE) {
          throw HostError(fresh->lastError());
        }
      }
    }
    fresh->execute("COMMIT");
    checkpointWholly(*fresh);
    fresh.reset();
    if (std::string damage = findCopyDamage(staging); !damage.empty()) throw HostError(damage);
  } catch (const HostError& error) {
    removeWithCompanions(staging);
    throw HostError(std::string("No pude preparar la copia: ") + error.what());
  }
}

// Puts the new database `staging` in place of the closed database `file`, whose log was emptied
// into it. Answers the error text, empty on success. The companions go first, while the old file
// is whole without them; the new file is then renamed over it. A kill at any step leaves either
// the old file or the new one, with no log of the other's to replay.
std::string putInPlace(const fs::path& staging, const fs::path& file) {
  std::error_code ignored;
  fs::remove(fs::path(file) += "-wal", ignored);
  fs::remove(fs::path(file) += "-shm", ignored);
  std::error_code ec;
  keepOwnerOnly(staging);
  fs::rename(staging, file, ec);
  if (ec) {
    removeWithCompanions(staging);
    return "No pude copiar la copia: " + ec.message();
  }
  return std::string();
}

}  // namespace

// The daily copies and the safety copies of restores are counted apart: a restore's copy must
// not push out a day's copy, nor fourteen days push out the copy of the data a restore replaced.
void trimBackups(const fs::path& folder) {
  size_t daily = 0;
  size_t safety = 0;
  for (const BackupEntry& entry : listBackups(folder)) {
    const bool kept =
        isSafetyCopyName(entry.name) ? safety++ < kSafetyCopiesKept : daily++ < kBackupsKept;
    if (kept) continue;
    std::error_code ignored;  // the next one is still tried
    fs::remove(folder / textToPath(entry.name), ignored);
  }
}

// Deleting one of those would leave the connection writing into a deleted file (every later
// change lost at the next start), and a copy written under a companion's name would be read as
// its journal.
bool isLiveDatabaseFile(const LocalDb& db, const fs::path& dest) {
  const fs::path target = resolved(dest);
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
    fs::path live = db.file();
    live += suffix;
    std::error_code ec;
    if (target == resolved(live) || fs::equivalent(dest, live, ec)) return true;
  }
  return false;
}

bool isInDataFolder(const LocalDb& db, const fs::path& path) {
  const fs::path folder = resolved(db.dataDir());
  const fs::path target = resolved(path);
  auto [end, unused] = std::mismatch(folder.begin(), folder.end(), target.begin(), target.end());
  return end == folder.end();
}

bool isBackupsFolder(const LocalDb& db, const fs::path& path) {
  return resolved(path) == resolved(db.backupsDir());
}

bool isInBackupsFolder(const LocalDb& db, const fs::path& path) {
  return resolved(path).parent_path() == resolved(db.backupsDir());
}

std::string dailyCopyName(int64_t nowMillis) {
  return "quelvo-" + locale::isoDateOf(nowMillis) + ".db";
}

std::string safetyCopyName(int64_t nowMillis) {
  using namespace std::chrono;
  auto seconds = floor<std::chrono::seconds>(milliseconds(nowMillis)).count();
  return std::string(kSafetyCopyPrefix) + std::to_string(seconds) + ".db";
}

void vacuumInto(LocalDb& db, const fs::path& dest) {
  if (isLiveDatabaseFile(db, dest)) {
    throw HostError(kCannotReplaceMessage);
  }
  // The copy takes its name only once it is whole and checked, and the rename replaces whatever
  // had the name: a full disk, a crash or a damaged write never leaves a partial file under the
  // name the user will restore from, nor loses the copy that was there.
  const fs::path partial = temporaryNameFor(dest);
  removeWithCompanions(partial);  // what a copy cut short by a crash left
  createOwnerOnlyFile(partial);   // VACUUM INTO writes into an empty file as into a new one
  std::string target = sqliteFileName(partial);
  try {
    db.slot().withConnection([&target](Connection& connection) {
      Statement vacuum(connection, "VACUUM INTO ?1");
      if (sqlite3_bind_text64(vacuum.get(), 1, target.data(), target.size(), SQLITE_STATIC,
                              SQLITE_UTF8) != SQLITE_OK ||
          sqlite3_step(vacuum.get()) != SQLITE_DONE) {
        throw localDbError(connection.lastError());
      }
    });
  } catch (...) {
    removeWithCompanions(partial);
    throw;
  }
  if (std::string damage = findCopyDamage(partial); !damage.empty()) {
    removeWithCompanions(partial);
    throw HostError(std::string(kDamagedCopyMessage) + damage);
  }
  std::error_code ec;
  fs::rename(partial, dest, ec);
  if (ec) {
    removeWithCompanions(partial);
    throw HostError("No pude reemplazar el archivo: " + ec.message());
  }
}

void startDailyBackup(LocalDb& db, const Clock& clock, DailyCopyOptions options) noexcept {
  try {
    fs::path folder = db.backupsDir();
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return;
    keepOwnerOnly(folder);
    db.slot().withConnection([](Connection&) {});  // a broken lock or a closed slot: no copy
    fs::path copy = folder / dailyCopyName(clock.nowMillis());
    if (entryExists(copy)) {  // an earlier start today made it
      trimBackups(folder);
      return;
    }
    removeTemporaryCopies(folder);
    // Null for an empty database: nothing worth a copy, and nothing trimmed.
    db.keepDailyCopy(
        DailyCopy::start(db.file(), copy, std::move(options), [folder] { trimBackups(folder); }));
  } catch (...) {
    // The copy is a safety net; the program starts without it.
  }
}

void dailyBackup(LocalDb& db, const Clock& clock) noexcept {
  startDailyBackup(db, clock);
  db.waitForDailyCopy();
}

void restoreFrom(LocalDb& db, const fs::path& src, const Clock& clock) {
  const std::vector<DocRow> rows = readCopy(src);

  // Without its safety copy a restore could not be undone: none is made then. A database left
  // closed by a restore whose reopening failed holds that restore's file, and the data before
  // it are in that restore's safety copy: restoring again is the way out, without a new one.
  const bool isOpen =
      db.slot().withSlot([](std::unique_ptr<Connection>& slot) { return slot != nullptr; });
  if (isOpen) {
    std::error_code ignored;
    fs::create_directories(db.backupsDir(), ignored);
    keepOwnerOnly(db.backupsDir());
    try {
      vacuumInto(db, db.backupsDir() / safetyCopyName(clock.nowMillis()));
    } catch (const HostError& error) {
      throw safetyCopyRefusal(error);
    }
    trimBackups(db.backupsDir());
  }
  // The copy's documents go into a database of the program's own making, beside the live file.
  fs::path staging = db.file();
  staging += "-restaurando";
  buildRestoredDatabase(rows, staging);
  // The day's copy reads the live file; it must not outlive it.
  db.stopDailyCopy();

  db.slot().withSlot([&](std::unique_ptr<Connection>& slot) {
    if (slot) {
      try {
        checkpointWholly(*slot);
      } catch (...) {
        removeWithCompanions(staging);
        throw;
      }
    }
    slot.reset();
    std::string copyError = putInPlace(staging, db.file());
    std::string openError;
    slot = openDatabase(db.file(), openError);
    if (!slot) throw HostError("No pude reabrir la base: " + openError);
    if (!copyError.empty()) throw HostError(copyError);
  });
}

}  // namespace quelvo
