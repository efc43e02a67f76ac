#include "core/db/copy_check.h"

#include <memory>

#include "core/db/sqlite_connection.h"

namespace quelvo {

std::string findCopyDamage(const std::filesystem::path& file) {
  std::string error;
  std::unique_ptr<Connection> copy = openReadOnly(file, error);
  if (!copy) return error;
  try {
    // Its first row is "ok" for a whole file, otherwise the first of its findings.
    Statement check(*copy, "PRAGMA quick_check(1)");
    if (sqlite3_step(check.get()) != SQLITE_ROW) return copy->lastError();
    const auto* answer = reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0));
    std::string finding = answer != nullptr ? answer : "";
    return finding == "ok" ? std::string() : finding.empty() ? copy->lastError() : finding;
  } catch (const HostError&) {
    return copy->lastError();  // a file that is not a database at all
  }
}

}  // namespace quelvo
