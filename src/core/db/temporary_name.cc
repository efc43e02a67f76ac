/*
 * Derives the name from the whole destination path plus the process id.
 */
#include "core/db/temporary_name.h"

#include <string>

#if defined(_WIN32)
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace quelvo {
namespace {

long processId() {
#if defined(_WIN32)
  return static_cast<long>(GetCurrentProcessId());
#else
  return static_cast<long>(getpid());
#endif
}

}  // namespace

std::filesystem::path temporaryNameFor(const std::filesystem::path& dest) {
  std::filesystem::path temporary = dest;
  // Appending with += extends the last component: "a.db" in process 42 becomes "a.db.42.parcial".
  temporary += "." + std::to_string(processId()) + std::string(kTemporaryMark);
  return temporary;
}

}  // namespace quelvo
