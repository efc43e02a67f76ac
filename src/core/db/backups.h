// Copies of the database: the automatic copy of each day, copies the user saves anywhere, and
// restoring a copy over the live file. Every copy is a whole SQLite file written by
// "VACUUM INTO", consistent and compacted, that can be restored or opened like the live file.
// Copies of the program live in the backup folder "copias" beside the database; the fourteen
// with the highest names are kept.
//
// Failures are HostErrors whose text is the answer to show. Thread-safe as LocalDb is: each
// routine takes the connection's lock only for its own database work.
#ifndef QUELVO_CORE_DB_BACKUPS_H_
#define QUELVO_CORE_DB_BACKUPS_H_

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "core/db/copy_check.h"
#include "core/db/daily_copy.h"
#include "core/db/local_db.h"
#include "core/store/clock.h"

namespace quelvo {

// How many entries of the backup folder the daily copy's retention keeps.
inline constexpr size_t kBackupsKept = 14;

// "quelvo-YYYY-MM-DD.db" for the calendar date at UTC−3 (no daylight saving) of the instant.
std::string dailyCopyName(int64_t nowMillis);
// "antes-de-restaurar-" + the instant's whole Unix seconds + ".db".
std::string safetyCopyName(int64_t nowMillis);

// Whether `dest` is, by any path to it (links, "..", relative parts), the live database file or
// its "-wal", "-shm" or "-journal" companion: nothing may be written there.
bool isLiveDatabaseFile(const LocalDb& db, const std::filesystem::path& dest);

// Writes a copy of the live database to `dest`, first deleting whatever is there (even when a
// later step fails). The copy is written beside `dest` under a temporary name, opened read-only
// and checked ("PRAGMA quick_check"), and only then renamed to `dest`: a copy that fails at
// any step leaves nothing under either name. Throws HostError "No pude reemplazar el
// archivo: …" when `dest` is, by any path (links, "..", relative parts), the live database file
// or its "-wal", "-shm" or "-journal" companion, or when the existing entry cannot be deleted
// (nothing is touched then); otherwise the slot's answers, "Error de la base local: …", or
// kDamagedCopyMessage with what the check found.
void vacuumInto(LocalDb& db, const std::filesystem::path& dest);

// The copy made at each start. When the database holds documents and the day's copy is not
// there yet, starts writing it in the background (DailyCopy: from a snapshot of the database as
// it is now, under a temporary name, renamed once complete; `db` keeps it going) and, once it is
// in place, deletes every entry of the backup folder after the first kBackupsKept of
// listBackups. When the day's copy is there already, only trims. Temporary files that copies cut
// short left behind are removed first. Never fails: a missing copy must not stop the program.
void startDailyBackup(LocalDb& db, const Clock& clock, DailyCopyOptions options = {}) noexcept;
// startDailyBackup, then waits for the copy to end.
void dailyBackup(LocalDb& db, const Clock& clock) noexcept;

// Replaces the live database with the copy at `src`, after stopping a daily copy still being
// written. Checks first, read-only, that `src` is a
// database of this program ("No pude abrir ese archivo.", "Ese archivo no es una copia de
// Quelvo."; nothing touched), then writes a safety copy of the live data to the backup folder
// (its failure is ignored), closes the connection, puts the copy in place and reopens.
// The copy is written beside the live file and renamed over it, so a copy that fails part way
// leaves the live data as they were: the database is reopened and the answer is
// "No pude copiar la copia: …". When reopening fails the slot stays empty until restart and
// the answer is "No pude reabrir la base: …".
void restoreFrom(LocalDb& db, const std::filesystem::path& src, const Clock& clock);

}  // namespace quelvo

#endif  // QUELVO_CORE_DB_BACKUPS_H_
