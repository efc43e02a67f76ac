/*
 * Prepares the folder in a fixed order: create it, look for the mark, refuse foreign contents,
 * clear everything but the mark, and write the mark if it was absent. Each failure leaves through
 * refuse, which throws.
 */
#include "core/demo/demo_folder.h"

#include <fstream>
#include <stdexcept>
#include <string>
#include <system_error>

namespace quelvo::demo {
namespace {

namespace fs = std::filesystem;

[[noreturn]] void refuse(const fs::path& folder, const std::string& reason) {
  throw std::runtime_error("la carpeta " + folder.string() + " " + reason);
}

}  // namespace

void prepareDemoFolder(const fs::path& folder) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec || !fs::is_directory(folder, ec)) refuse(folder, "no se puede usar para la demostración");
  const fs::path mark = folder / kDemoMarkName;
  // Read before anything is deleted, because it decides both whether clearing is allowed and
  // whether a mark must be written.
  const bool marked = fs::is_regular_file(mark, ec);
  // is_empty returns false on error, so an unmarked folder that cannot be read is refused too.
  if (!marked && !fs::is_empty(folder, ec)) {
    refuse(folder,
           "tiene datos que no son de la demostración; la demostración usa su propia carpeta");
  }
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->path().filename() == kDemoMarkName) continue;
    std::error_code removing;
    fs::remove_all(it->path(), removing);
    if (removing) refuse(folder, "no se pudo vaciar: " + removing.message());
  }
  // The loop also stops when listing fails; `ec` tells that from a normal end.
  if (ec) refuse(folder, "no se pudo leer: " + ec.message());
  if (!marked) {
    std::ofstream out(mark);
    out << "Esta carpeta es de la demostración de Quelvo (quelvo --demo): se vacía cada vez que "
           "la demostración se abre.\n";
    if (!out) refuse(folder, "no se pudo marcar como de la demostración");
  }
}

}  // namespace quelvo::demo
