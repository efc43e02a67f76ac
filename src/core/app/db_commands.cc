// The storage rows of the command table: where the database is (db_info), saving a copy of it
// (db_backup) and restoring one (db_restore), and the practice's server: trying a connection
// (db_server_test), keeping it for the next start (db_server_connect) and moving this
// computer's data into an empty server (db_server_move). Saving, restoring and the server hand
// out, replace or move the practice's whole database, so only a signed-in administrator may run
// them. Loading and committing are not page commands: the store is their only user.
#include <filesystem>
#include <iostream>
#include <optional>

#include "core/activity/activity_recorder.h"
#include "core/app/commands.h"
#include "core/app/file_choices.h"
#include "core/base/store_error.h"
#include "core/db/backup_listing.h"
#include "core/db/backups.h"
#include "core/db/local_db.h"
#include "core/db/path_text.h"
#include "core/db/server_backend.h"
#include "core/db/server_copies.h"
#include "core/db/server_move.h"
#include "core/db/server_settings.h"
#include "core/identity/members.h"
#include "core/identity/session.h"
#include "core/store/store.h"

namespace quelvo::app {
namespace {

WireType backupEntryShape() {
  return wire::record("BackupEntry",
                      {wire::field("name", wire::text()), wire::field("size", wire::number()),
                       wire::field("modified", wire::number())});
}

WireType dbServerShape() {
  return wire::record(
      "DbServer",
      {wire::field("host", wire::text()), wire::field("port", wire::number()),
       wire::field("database", wire::text()), wire::field("connected", wire::boolean())},
      "The practice's server when its data are there; null on this computer's own file.");
}

WireType dbInfoShape() {
  return wire::record("DbInfo",
                      {wire::field("path", wire::text()), wire::field("dir", wire::text()),
                       wire::field("size", wire::number()), wire::field("backupsDir", wire::text()),
                       wire::field("backups", wire::listOf(backupEntryShape())),
                       wire::field("server", wire::nullable(dbServerShape()))});
}

// Copies and restores replace or carry the whole practice: Administration's job only.
constexpr char kCopiesAdminOnly[] = "Solo Administración maneja las copias de la base.";

struct BackupArgs {
  std::string dest;  // the token of the file the save dialog gave
};

// One of the two: the token of the file the open dialog gave, or the name of a copy listed in
// the backup folder.
struct RestoreArgs {
  std::optional<std::string> src;
  std::optional<std::string> copy;
};

// What the person types in "Conectar a un servidor…".
struct ServerArgs {
  std::string host;
  int64_t port = ServerSettings::kDefaultPort;
  std::string database;
  std::string user;
  std::string password;
  // The fingerprint of the server's certificate that "Probar" showed and the person accepted;
  // none for "Probar" itself.
  std::optional<std::string> fingerprint;
};

constexpr char kServerAdminOnly[] = "Solo Administración conecta el consultorio a un servidor.";
LocalDb& localDb(CommandContext& context) {
  if (context.services.db == nullptr) throw HostError(ConnectionSlot::kClosedMessage);
  return *context.services.db;
}

ServerSettings settingsOf(const ServerArgs& args) {
  ServerSettings settings;
  settings.host = args.host;
  settings.port = static_cast<int>(args.port);
  settings.database = args.database;
  settings.user = args.user;
  settings.password = args.password;
  checkServerSettings(settings);
  return settings;
}

// {host, port, database, connected}, or null on the local file.
Value serverValue(const Services& services) {
  if (services.server == nullptr) return Value(nullptr);
  const ServerBackend& server = *services.server;
  const std::string port = server.place("port");
  return Map{{"host", Value(server.place("host"))},
             {"port", Value(port.empty() ? double(ServerSettings::kDefaultPort) : std::stod(port))},
             {"database", Value(server.place("dbname"))},
             {"connected", Value(server.connected())}};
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

Value dbInfo(CommandContext& context, const NoArgs&) {
  Value info = infoValue(localDb(context).info());
  info.asMap().set("server", serverValue(context.services));
  return info;
}

// A manual copy may go anywhere the person chose but into the data folder, where only the
// backup folder takes copies.
std::filesystem::path copyDestination(CommandContext& context, const BackupArgs& args) {
  std::filesystem::path dest =
      context.services.fileChoices.take(args.dest, FileUse::kSaveCopy, context.now());
  const LocalDb& db = localDb(context);
  if (isInDataFolder(db, dest) && !isInBackupsFolder(db, dest)) {
    throw HostError(
        "No guardo copias en la carpeta de datos de Quelvo, salvo en «copias». Elegí otra "
        "carpeta.");
  }
  return dest;
}

// The file to restore: one the open dialog gave, or one of the copies the backup folder lists.
std::filesystem::path restoreSource(CommandContext& context, const RestoreArgs& args) {
  if (args.src.has_value() == args.copy.has_value()) {
    throw StoreError("invalid-argument", "Indicá el archivo de la copia que querés restaurar.");
  }
  if (args.src) {
    return context.services.fileChoices.take(*args.src, FileUse::kOpenCopy, context.now());
  }
  const LocalDb& db = localDb(context);
  for (const BackupEntry& entry : listBackups(db.backupsDir())) {
    if (entry.name == *args.copy) return db.backupsDir() / textToPath(entry.name);
  }
  throw HostError("Esa copia ya no está en la carpeta de copias.");
}

// With the data on a server the copy is of the server's documents, in the same format, and
// still never over this computer's own database file.
Value dbBackup(CommandContext& context, const BackupArgs& args) {
  const std::filesystem::path dest = copyDestination(context, args);
  LocalDb& db = localDb(context);
  if (context.services.server == nullptr) {
    vacuumInto(db, dest);
  } else {
    if (isLiveDatabaseFile(db, dest)) throw HostError(kCannotReplaceMessage);
    saveServerCopy(*context.services.server, dest);
  }
  context.services.fileChoices.noteWritten(dest);
  activity::Activity copied;
  copied.action = "data.copy";
  copied.details = Map{{"file", Value(pathToText(dest))}};
  activity::record(context.store(), std::move(copied));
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

// With the data on a server the copy replaces the server's documents (never this computer's
// stale local file), the safety copy still goes to this computer's backup folder, and the other
// computers load the restored data by themselves (followServer).
Value dbRestore(CommandContext& context, const RestoreArgs& args) {
  const std::filesystem::path src = restoreSource(context, args);
  LocalDb& db = localDb(context);
  // The restored data keep their own record, and it says who brought them back, from where.
  activity::Activity restored;
  restored.action = "data.restore";
  restored.memberId = context.caller().uid;
  if (context.services.store) {
    std::optional<identity::Member> admin =
        identity::memberById(*context.services.store, restored.memberId);
    if (admin) restored.memberName = admin->fullName;
  }
  restored.details = Map{{"file", Value(pathToText(src))}};
  StoreBackend* restoredData = nullptr;
  if (context.services.server == nullptr) {
    restoreFrom(db, src, *context.services.clock);
    restoredData = &db;
  } else {
    restoreServerFrom(*context.services.server, src, db.backupsDir(), *context.services.clock);
    restoredData = context.services.server;
  }
  signOutEveryPage(context);
  try {
    activity::recordInto(*restoredData, *context.services.clock, std::move(restored));
  } catch (const std::exception& e) {
    std::cerr << "quelvo: no se pudo anotar la restauración en el registro: " << e.what() << '\n';
  }
  return Value(nullptr);
}

// The settings typed, with the certificate the server shows now accepted: the one the person
// accepted (`args.fingerprint`), or for "Probar" whichever it shows. Kept in a file of the data
// folder while the connection is tried; writeServerSettings keeps it in servidor.pem.
class TriedServer {
 public:
  TriedServer(CommandContext& context, const ServerArgs& args, bool accepting)
      : file_(localDb(context).dataDir() / "servidor-a-probar.pem") {
    if (accepting && args.fingerprint.value_or("").empty()) {
      throw HostError(
          "Tocá «Probar» primero y compará la huella del certificado del servidor con la que te "
          "da quien lo administra.");
    }
    settings_ = withServerCertificate(settingsOf(args), args.fingerprint.value_or(""), file_);
  }
  ~TriedServer() {
    std::error_code ec;
    std::filesystem::remove(file_, ec);
  }
  TriedServer(const TriedServer&) = delete;
  TriedServer& operator=(const TriedServer&) = delete;
  const ServerSettings& settings() const { return settings_; }

 private:
  std::filesystem::path file_;
  ServerSettings settings_;
};

// Answers {empty, fingerprint}: whether the server holds no practice yet, and the SHA-256
// fingerprint of the certificate it shows, for the person to compare with the server's own before
// accepting it. The connection tried is verified against that certificate, with the password.
// Like the other server rows it belongs to a computer with its data folder open.
Value dbServerTest(CommandContext& context, const ServerArgs& args) {
  const TriedServer tried(context, args, false);
  ServerBackend server(tried.settings().params());
  return Map{{"empty", Value(serverIsEmpty(server))},
             {"fingerprint", Value(tried.settings().certificate.fingerprint)}};
}

// Kept for the next start, with the accepted certificate; the page then starts the program again.
Value dbServerConnect(CommandContext& context, const ServerArgs& args) {
  const TriedServer tried(context, args, true);
  ServerBackend server(tried.settings().params());
  serverIsEmpty(server);  // throws when it cannot be reached
  writeServerSettings(localDb(context).dataDir(), tried.settings());
  return Value(nullptr);
}

// Answers {summary}: the one line saying what moved and where the local file's copy is.
Value dbServerMove(CommandContext& context, const ServerArgs& args) {
  if (context.services.server != nullptr) {
    throw HostError("Los datos de esta computadora ya están en el servidor del consultorio.");
  }
  const TriedServer tried(context, args, true);
  const std::string summary =
      moveToServer(localDb(context), tried.settings(), *context.services.clock);
  return Map{{"summary", Value(summary)}};
}

struct AcceptArgs {
  std::string fingerprint;
};

const ServerSettings& serverToAccept(CommandContext& context) {
  if (!context.services.serverToAccept) {
    throw HostError("No hay ningún certificado del servidor por aceptar en esta computadora.");
  }
  return *context.services.serverToAccept;
}

// Answers {host, port, database, fingerprint}: the server an earlier version's servidor.json
// names, and the fingerprint of the certificate it shows now.
Value dbServerShown(CommandContext& context, const NoArgs&) {
  const ServerSettings& settings = serverToAccept(context);
  const ServerCertificate shown =
      readServerCertificate(settings.host, settings.port, std::chrono::seconds(5));
  return Map{{"host", Value(settings.host)},
             {"port", Value(static_cast<double>(settings.port))},
             {"database", Value(settings.database)},
             {"fingerprint", Value(shown.fingerprint)}};
}

// When the server servidor.json names shows a certificate other than the accepted one (boot
// failed with "El servidor no es el que se configuró…"), the person may compare the fingerprint
// it shows now, since its administrator may have replaced it: that certificate is then the one to
// accept (db_server_shown, db_server_accept). Only while nothing is open from the server, and
// never for a server named for this run only, which keeps nothing.
Value dbServerChangeCertificate(CommandContext& context, const NoArgs&) {
  Services& services = context.services;
  if (services.store || services.server == nullptr || services.serverForThisRunOnly ||
      !services.server->refused()) {
    throw HostError("El certificado del servidor solo se cambia cuando el servidor mostró otro.");
  }
  std::optional<ServerSettings> kept = readServerSettings(localDb(context).dataDir());
  if (!kept) throw HostError("Esta computadora no tiene guardada una conexión a un servidor.");
  kept->certificate = {};
  kept->certificateFile.clear();
  services.serverToAccept = std::move(*kept);
  return Value(nullptr);
}

// Keeps the certificate with the fingerprint the person compared (the server must still show
// it) in servidor.json; the page then starts the program again, which connects verified. Anyone's
// at this computer: nobody can sign in before the server is reached, and it only accepts what the
// server already named shows.
Value dbServerAccept(CommandContext& context, const AcceptArgs& args) {
  const ServerSettings& settings = serverToAccept(context);
  const std::filesystem::path dataDir = localDb(context).dataDir();
  const std::filesystem::path trying = dataDir / "servidor-a-probar.pem";
  ServerSettings accepted = withServerCertificate(settings, args.fingerprint, trying);
  writeServerSettings(dataDir, accepted);
  std::error_code ec;
  std::filesystem::remove(trying, ec);
  context.services.serverToAccept.reset();
  return Value(nullptr);
}

}  // namespace

void addDbCommands(CommandTable& table) {
  table.add(Row<NoArgs>{
      .name = "db_info",
      .result = dbInfoShape(),
      .access = Access::anyone(),
      .run = dbInfo,
  });
  table.add(Row<BackupArgs>{
      .name = "db_backup",
      .result = wire::null(),
      .access = Access::admin(kCopiesAdminOnly),
      .args = {Arg<BackupArgs>("dest", &BackupArgs::dest)
                   .nonEmpty()
                   .refusal("Indicá el archivo donde guardar la copia.")},
      .run = dbBackup,
  });
  table.add(Row<RestoreArgs>{
      .name = "db_restore",
      .result = wire::null(),
      .access = Access::admin(kCopiesAdminOnly),
      .args = {Arg<RestoreArgs>("src", &RestoreArgs::src)
                   .nonEmpty()
                   .refusal("Indicá el archivo de la copia que querés restaurar."),
               Arg<RestoreArgs>("copy", &RestoreArgs::copy)
                   .nonEmpty()
                   .refusal("Indicá el archivo de la copia que querés restaurar.")},
      .run = dbRestore,
  });
  auto serverArgs = [] {
    return std::vector<Arg<ServerArgs>>{
        Arg<ServerArgs>("host", &ServerArgs::host),
        Arg<ServerArgs>("port", &ServerArgs::port),
        Arg<ServerArgs>("database", &ServerArgs::database),
        Arg<ServerArgs>("user", &ServerArgs::user),
        Arg<ServerArgs>("password", &ServerArgs::password),
        Arg<ServerArgs>("fingerprint", &ServerArgs::fingerprint),
    };
  };
  table.add(Row<ServerArgs>{
      .name = "db_server_test",
      .result = wire::record(
          {wire::field("empty", wire::boolean()), wire::field("fingerprint", wire::text())}),
      .access = Access::admin(kServerAdminOnly),
      .args = serverArgs(),
      .run = dbServerTest,
  });
  table.add(Row<ServerArgs>{
      .name = "db_server_connect",
      .result = wire::null(),
      .access = Access::admin(kServerAdminOnly),
      .args = serverArgs(),
      .run = dbServerConnect,
  });
  table.add(Row<NoArgs>{
      .name = "db_server_shown",
      .result = wire::record(
          "ServerShown",
          {wire::field("host", wire::text()), wire::field("port", wire::number()),
           wire::field("database", wire::text()), wire::field("fingerprint", wire::text())}),
      .access = Access::anyone(),
      .run = dbServerShown,
  });
  table.add(Row<NoArgs>{
      .name = "db_server_change_certificate",
      .result = wire::null(),
      .access = Access::anyone(),
      .run = dbServerChangeCertificate,
  });
  table.add(Row<AcceptArgs>{
      .name = "db_server_accept",
      .result = wire::null(),
      .access = Access::anyone(),
      .args = {Arg<AcceptArgs>("fingerprint", &AcceptArgs::fingerprint)
                   .nonEmpty()
                   .refusal("Falta la huella del certificado que comparaste.")},
      .run = dbServerAccept,
  });
  table.add(Row<ServerArgs>{
      .name = "db_server_move",
      .result = wire::record({wire::field("summary", wire::text())}),
      .access = Access::admin(kServerAdminOnly),
      .args = serverArgs(),
      .run = dbServerMove,
  });
}

}  // namespace quelvo::app
