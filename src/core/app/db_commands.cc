// The storage rows of the command table: where the database is (db_info), saving a copy of it
// (db_backup) and restoring one (db_restore). Saving and restoring hand out or replace the
// practice's whole database, so only a signed-in administrator may run them. Loading and
// committing are not page commands: the store is their only user.
#include <filesystem>

#include "core/app/callable.h"
#include "core/app/commands.h"
#include "core/db/backups.h"
#include "core/db/local_db.h"
#include "core/db/path_text.h"
#include "core/db/wire_records.h"
#include "core/store/store_error.h"

namespace quelvo::app {
namespace {

LocalDb& localDb(CommandContext& context) {
  if (context.services.db == nullptr) throw HostError(ConnectionSlot::kClosedMessage);
  return *context.services.db;
}

// The path argument `key`: a non-empty text, taken as the file name the user's dialog gave.
std::filesystem::path pathArgument(const CommandContext& context, std::string_view key,
                                   const char* missingMessage) {
  const Value* value = context.args.find(key);
  if (value == nullptr || !value->isString() || value->asString().empty()) {
    throw StoreError("invalid-argument", missingMessage);
  }
  return textToPath(value->asString());
}

// Copies and restores replace or carry the whole practice: Administration's job only.
constexpr char kCopiesAdminOnly[] = "Solo Administración maneja las copias de la base.";

Value dbInfo(CommandContext& context) { return Value(infoToMap(localDb(context).info())); }

Value dbBackup(CommandContext& context) {
  requireAdmin(context, kCopiesAdminOnly);
  std::filesystem::path dest =
      pathArgument(context, "dest", "Indicá el archivo donde guardar la copia.");
  vacuumInto(localDb(context), dest);
  return Value(nullptr);
}

Value dbRestore(CommandContext& context) {
  requireAdmin(context, kCopiesAdminOnly);
  std::filesystem::path src =
      pathArgument(context, "src", "Indicá el archivo de la copia que querés restaurar.");
  restoreFrom(localDb(context), src, *context.services.clock);
  return Value(nullptr);
}

}  // namespace

void addDbCommands(CommandTable& table) {
  table.add(Command{"db_info", dbInfo, false});
  table.add(Command{"db_backup", dbBackup, true});
  table.add(Command{"db_restore", dbRestore, true});
}

}  // namespace quelvo::app
