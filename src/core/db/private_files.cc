/*
 * Limits files and folders to their owner through POSIX modes, ignoring failures; on Windows no
 * permissions change.
 */
#include "core/db/private_files.h"

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace quelvo {

namespace fs = std::filesystem;

void keepOwnerOnly(const fs::path& path) noexcept {
#if !defined(_WIN32)
  std::error_code ec;
  // Reads a link itself, not its target, so links match neither branch and a target outside the
  // folder keeps its modes.
  const fs::file_status status = fs::symlink_status(path, ec);
  if (ec) return;
  if (fs::is_directory(status)) {
    fs::permissions(path, fs::perms::owner_all, fs::perm_options::replace, ec);
  } else if (fs::is_regular_file(status)) {
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace,
                    ec);
  }
#else
  (void)path;
#endif
}

void createOwnerOnlyFile(const fs::path& path) noexcept {
#if !defined(_WIN32)
  // O_EXCL leaves an existing file untouched; a new one is owner-only from its creation.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd >= 0) ::close(fd);
#else
  (void)path;
#endif
}

void tightenDataFolder(const fs::path& dataDir) noexcept {
  // The iterator below never yields the root itself.
  keepOwnerOnly(dataDir);
  std::error_code ec;
  fs::recursive_directory_iterator it(dataDir, fs::directory_options::skip_permission_denied, ec);
  if (ec) return;
  for (const fs::recursive_directory_iterator end; it != end; it.increment(ec)) {
    if (ec) return;
    keepOwnerOnly(it->path());
  }
}

// Process-wide, for later creations only: a requested 0666 becomes 0600.
void restrictNewFiles() noexcept {
#if !defined(_WIN32)
  ::umask(077);
#endif
}

}  // namespace quelvo
