// Copies of the database: the automatic copy of each day, copies the user saves anywhere, and
// restoring a copy over the live file. Every copy is a whole SQLite file written by
// "VACUUM INTO", consistent and compacted, that can be restored or opened like the live file.
// Copies of the program live in the backup folder "copias" beside the database; the fourteen
// daily copies with the highest names are kept, and apart from them the newest three safety
// copies that restores write.
//
// Failures are HostErrors whose text is the answer to show. Thread-safe as LocalDb is: each
// routine takes the connection's lock only for its own database work.
#ifndef QUELVO_CORE_DB_BACKUPS_H_
#define QUELVO_CORE_DB_BACKUPS_H_

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/clock.h"
#include "core/base/store_error.h"
#include "core/db/copy_check.h"
#include "core/db/daily_copy.h"
#include "core/db/local_db.h"

namespace quelvo {

// How many entries of the backup folder the daily copy's retention keeps, safety copies aside.
inline constexpr size_t kBackupsKept = 14;
// How many safety copies of restores are kept, the newest, however old they are.
inline constexpr size_t kSafetyCopiesKept = 3;
inline constexpr std::string_view kSafetyCopyPrefix = "antes-de-restaurar-";
// The start of the answer when the copy chosen for a restore fails its check.
inline constexpr char kDamagedSourceMessage[] = "La copia está dañada y no la usé: ";
// The answer when a copy's destination is the live database file.
inline constexpr char kCannotReplaceMessage[] =
    "No pude reemplazar el archivo: es la base de datos en uso.";

// "quelvo-YYYY-MM-DD.db" for the instant's calendar date in the practice zone (locale/).
std::string dailyCopyName(int64_t nowMillis);
// "antes-de-restaurar-" + the instant's whole Unix seconds + ".db".
std::string safetyCopyName(int64_t nowMillis);

// Whether `dest` is, by any path to it (links, "..", relative parts), the live database file or
// its "-wal", "-shm" or "-journal" companion: nothing may be written there.
bool isLiveDatabaseFile(const LocalDb& db, const std::filesystem::path& dest);

// By any path to them (links, "..", relative parts): whether `path` lies inside the data
// folder (or is it), whether it is the backup folder, and whether it is an entry directly in it.
bool isInDataFolder(const LocalDb& db, const std::filesystem::path& path);
bool isBackupsFolder(const LocalDb& db, const std::filesystem::path& path);
bool isInBackupsFolder(const LocalDb& db, const std::filesystem::path& path);

// Writes a copy of the live database to `dest`. The copy is written beside `dest` under a
// temporary name, opened read-only and checked ("PRAGMA quick_check"), and only then renamed
// over `dest`: a copy that fails at any step leaves no temporary file and whatever `dest` was
// untouched. Throws HostError "No pude reemplazar el archivo: …" when `dest` is, by any path
// (links, "..", relative parts), the live database file or its "-wal", "-shm" or "-journal"
// companion (nothing is touched then), or when the rename fails (a folder there); otherwise the
// slot's answers, "Error de la base local: …", or kDamagedCopyMessage with what the check found.
void vacuumInto(LocalDb& db, const std::filesystem::path& dest);

// The copy made at each start. When the database holds documents and the day's copy is not
// there yet, starts writing it in the background (DailyCopy: from a snapshot of the database as
// it is now, under a temporary name, renamed once complete; `db` keeps it going) and, once it is
// in place, deletes every entry of the backup folder after the first kBackupsKept of
// listBackups that is no safety copy, and every safety copy after the first kSafetyCopiesKept.
// When the day's copy is there already, only trims. Temporary files that copies cut
// short left behind are removed first. Never fails: a missing copy must not stop the program.
void startDailyBackup(LocalDb& db, const Clock& clock, DailyCopyOptions options = {}) noexcept;
// startDailyBackup, then waits for the copy to end.
void dailyBackup(LocalDb& db, const Clock& clock) noexcept;

// Deletes every entry of the backup `folder` after the first kBackupsKept of listBackups that is
// no safety copy, and every safety copy after the first kSafetyCopiesKept.
void trimBackups(const std::filesystem::path& folder);

// Throws, touching nothing, unless `src` is a whole database of this program: "No pude abrir ese
// archivo.", "Ese archivo no es una copia de Quelvo.", or kDamagedSourceMessage with what
// "PRAGMA quick_check" found.
void checkIsQuelvoCopy(const std::filesystem::path& src);
// The documents of the copy at `src`, in the order it stored them, after checkIsQuelvoCopy; each
// must be a path of plain segments holding a JSON object (kDamagedSourceMessage naming it
// otherwise).
std::vector<DocRow> readCopy(const std::filesystem::path& src);
// The answer of a restore whose safety copy could not be written (`failure` says why).
HostError safetyCopyRefusal(const HostError& failure);

// Replaces the live database with the documents of the copy at `src`. Checks first, read-only,
// that `src` is a whole database of this program ("No pude abrir ese archivo.", "Ese archivo no
// es una copia de Quelvo.", kDamagedSourceMessage with what "PRAGMA quick_check" found, or with
// the document that is not one; nothing touched), then writes a safety copy of the live data to
// the backup folder (when it fails: "No pude guardar la copia de seguridad antes de restaurar:
// {reason}. No restauré nada."; none when the database was left closed by a failed reopening,
// whose data before are in that restore's), writes the copy's documents into a new database of
// the program's own making beside the live file and checks it ("No pude preparar la copia: …";
// nothing else of the copy, no trigger, view, table or setting, reaches it), stops a daily copy
// still being written, empties the log into the live file, closes the connection, renames the
// new database over it and reopens. A kill at any step leaves the old data or the new, whole; a
// rename that fails leaves the live data as they were: the database is reopened and the answer
// is "No pude copiar la copia: …". When reopening fails the slot stays empty until restart and
// the answer is "No pude reabrir la base: …".
void restoreFrom(LocalDb& db, const std::filesystem::path& src, const Clock& clock);

}  // namespace quelvo

#endif  // QUELVO_CORE_DB_BACKUPS_H_
