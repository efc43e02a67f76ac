// The storage rows of the command table: where the database is (db_info), saving a copy of it
// (db_backup) and restoring one (db_restore). Saving and restoring hand out or replace the
// practice's whole database, so only a signed-in administrator may run them. Loading and
// committing are not page commands: the store is their only user.
#include <filesystem>

#include "core/app/commands.h"
#include "core/db/backups.h"
#include "core/db/local_db.h"
#include "core/db/path_text.h"
#include "core/identity/session.h"
#include "core/store/store.h"
#include "core/store/store_error.h"

namespace quelvo::app {
namespace {

// Copies and restores replace or carry the whole practice: Administration's job only.
constexpr char kCopiesAdminOnly[] = "Solo Administración maneja las copias de la base.";

struct BackupArgs {
  std::string dest;  // the file name the user's dialog gave
};

struct RestoreArgs {
  std::string src;
};

LocalDb& localDb(CommandContext& context) {
  if (context.services.db == nullptr) throw HostError(ConnectionSlot::kClosedMessage);
  return *context.services.db;
}

Value number(uint64_t n) { return Value(static_cast<double>(n)); }
Value number(int64_t n) { return Value(static_cast<double>(n)); }

// {path, dir, size, backupsDir, backups: [{name, size, modified}]}, keys in that order.
Value infoValue(const Info& info) {
  Array backups;
  backups.reserve(info.backups.size());
  for (const BackupEntry& entry : info.backups) {
    backups.emplace_back(Map{{"name", Value(entry.name)},
                             {"size", number(entry.size)},
                             {"modified", number(entry.modified)}});
  }
  return Map{{"path", Value(info.path)},
             {"dir", Value(info.dir)},
             {"size", number(info.size)},
             {"backupsDir", Value(info.backupsDir)},
             {"backups", Value(std::move(backups))}};
}

Value dbInfo(CommandContext& context, const NoArgs&) { return infoValue(localDb(context).info()); }

Value dbBackup(CommandContext& context, const BackupArgs& args) {
  vacuumInto(localDb(context), textToPath(args.dest));
  return Value(nullptr);
}

// The restored file has its own people and PINs: nobody stays signed in, not even through a
// reload, and the old data stop answering; each page boots again on the restored file.
void signOutEveryPage(CommandContext& context) {
  std::set<identity::PageSession*> pages = context.services.pages;
  pages.insert(&context.page);
  for (identity::PageSession* page : pages) {
    page->endWatches();
    identity::endSession(*page);
  }
  context.services.store.reset();
}

Value dbRestore(CommandContext& context, const RestoreArgs& args) {
  restoreFrom(localDb(context), textToPath(args.src), *context.services.clock);
  signOutEveryPage(context);
  return Value(nullptr);
}

}  // namespace

void addDbCommands(CommandTable& table) {
  table.add(Row<NoArgs>{
      .name = "db_info",
      .access = Access::anyone(),
      .run = dbInfo,
  });
  table.add(Row<BackupArgs>{
      .name = "db_backup",
      .access = Access::admin(kCopiesAdminOnly),
      .args = {Arg<BackupArgs>("dest", &BackupArgs::dest)
                   .nonEmpty()
                   .refusal("Indicá el archivo donde guardar la copia.")},
      .run = dbBackup,
  });
  table.add(Row<RestoreArgs>{
      .name = "db_restore",
      .access = Access::admin(kCopiesAdminOnly),
      .args = {Arg<RestoreArgs>("src", &RestoreArgs::src)
                   .nonEmpty()
                   .refusal("Indicá el archivo de la copia que querés restaurar.")},
      .run = dbRestore,
  });
}

}  // namespace quelvo::app
