// BackupEntry and listBackups: what lies in the backup folder, as db_info reports it and as
// the daily copy's retention trims it. Reads the file system only; thread-safe.
#ifndef QUELVO_CORE_DB_BACKUP_LISTING_H_
#define QUELVO_CORE_DB_BACKUP_LISTING_H_

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace quelvo {

struct BackupEntry {
  std::string name;      // file name only, e.g. "quelvo-2026-03-07.db"
  uint64_t size = 0;     // bytes
  int64_t modified = 0;  // last write, whole seconds since the Unix epoch

  bool operator==(const BackupEntry&) const = default;
};

// Every entry of `folder` whose name ends in ".db" (exactly, lower case), files and folders
// alike, sorted by name bytes in descending order: daily copies newest first, then every
// "antes-de-restaurar-…" copy newest first. Entries that cannot be read, or whose last write
// lies before the epoch, are left out; an unreadable folder gives an empty list.
std::vector<BackupEntry> listBackups(const std::filesystem::path& folder);

}  // namespace quelvo

#endif  // QUELVO_CORE_DB_BACKUP_LISTING_H_
