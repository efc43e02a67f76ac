#include "core/db/backup_listing.h"

#include <algorithm>
#include <chrono>
#include <optional>

#include "core/db/path_text.h"

namespace quelvo {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kCopySuffix = ".db";

std::optional<BackupEntry> readEntry(const fs::directory_entry& entry) {
  std::string name = pathToText(entry.path().filename());
  if (!name.ends_with(kCopySuffix)) return std::nullopt;

  std::error_code ec;
  fs::file_status status = entry.status(ec);
  if (ec) return std::nullopt;
  uint64_t size = 0;
  // A folder has no size of its own; it is listed (and counted) all the same.
  if (fs::is_regular_file(status)) {
    size = entry.file_size(ec);
    if (ec) return std::nullopt;
  }
  fs::file_time_type written = entry.last_write_time(ec);
  if (ec) return std::nullopt;
  auto seconds =
      std::chrono::floor<std::chrono::seconds>(fs::file_time_type::clock::to_sys(written));
  int64_t modified = seconds.time_since_epoch().count();
  if (modified < 0) return std::nullopt;
  return BackupEntry{std::move(name), size, modified};
}

}  // namespace

std::vector<BackupEntry> listBackups(const fs::path& folder) {
  std::vector<BackupEntry> entries;
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return entries;
  while (it != fs::directory_iterator()) {
    if (auto entry = readEntry(*it)) entries.push_back(std::move(*entry));
    it.increment(ec);
    if (ec) break;
  }
  // std::string compares as unsigned bytes, which is the order of the UTF-8 names.
  std::sort(entries.begin(), entries.end(),
            [](const BackupEntry& a, const BackupEntry& b) { return a.name > b.name; });
  return entries;
}

}  // namespace quelvo
