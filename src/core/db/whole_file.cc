/*
 * Saves in two stages: writeAll fills a temporary file and hands back any error as text, then
 * writeWholeFile renames that file into place. A failure in either stage goes through fail, which
 * throws; a folder as destination is refused before a temporary file exists.
 */
#include "core/db/whole_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/base/store_error.h"
#include "core/db/temporary_name.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace quelvo {
namespace {

namespace fs = std::filesystem;

constexpr char kFailure[] = "No pude guardar el archivo: ";

[[noreturn]] void fail(const fs::path& temporary, const std::string& why) {
  std::error_code ignored;
  fs::remove(temporary, ignored);
  throw HostError(kFailure + why);
}

// Writes, flushes and closes; false with errno's text in `why` on any failure.
bool writeAll(const fs::path& file, std::string_view bytes, std::string& why) {
#if defined(_WIN32)
  FILE* out = _wfopen(file.c_str(), L"wb");
#else
  // Readable by its owner only: an export holds the practice's patients.
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  FILE* out = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
  // When fdopen fails, the descriptor still belongs to this function; otherwise fclose releases
  // it.
  if (fd >= 0 && out == nullptr) ::close(fd);
#endif
  if (out == nullptr) {
    why = std::strerror(errno);
    return false;
  }
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  ok = std::fflush(out) == 0 && ok;
#if !defined(_WIN32)
  // fflush only hands the bytes to the system; fsync asks for them on disk before the rename.
  ok = ::fsync(fileno(out)) == 0 && ok;
#endif
  if (!ok) why = std::strerror(errno);
  // Closes even after a failure, but keeps the earlier error's text.
  if (std::fclose(out) != 0 && ok) {
    why = std::strerror(errno);
    ok = false;
  }
  return ok;
}

}  // namespace

void writeWholeFile(const fs::path& dest, std::string_view bytes) {
  std::error_code ec;
  if (fs::is_directory(dest, ec)) throw HostError(std::string(kFailure) + "es una carpeta.");
  const fs::path temporary = temporaryNameFor(dest);
  std::string why;
  if (!writeAll(temporary, bytes, why)) fail(temporary, why);
  fs::rename(temporary, dest, ec);
  if (ec) fail(temporary, ec.message());
}

}  // namespace quelvo
