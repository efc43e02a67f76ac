// The check every copy of the database passes before it is kept: the file opens read-only as a
// database and "PRAGMA quick_check" finds nothing wrong with its pages. A copy written to a
// failing disk, or damaged on its way there, is caught here instead of the day it is restored.
// Thread-safe: each check opens a connection of its own.
#ifndef QUELVO_CORE_DB_COPY_CHECK_H_
#define QUELVO_CORE_DB_COPY_CHECK_H_

#include <filesystem>
#include <string>

namespace quelvo {

// The start of the answer when a copy fails its check; the check's finding follows.
inline constexpr char kDamagedCopyMessage[] = "La copia salió dañada y no la guardé: ";

// The empty text when the copy at `file` is whole; otherwise what is wrong with it, in the
// library's words (the check's first finding, or why the file would not open).
std::string findCopyDamage(const std::filesystem::path& file);

}  // namespace quelvo

#endif  // QUELVO_CORE_DB_COPY_CHECK_H_
