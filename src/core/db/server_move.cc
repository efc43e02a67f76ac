/*
 * Moves the local documents onto an empty server. The emptiness check, the load and the local copy
 * all come before moveInto, so a failure in them sends no documents. The connection settings are
 * written last, so a move that throws does not leave this computer pointed at the server.
 */
#include "core/db/server_move.h"

#include <chrono>
#include <filesystem>

#include "core/base/store_error.h"
#include "core/db/backups.h"

namespace quelvo {

bool serverIsEmpty(ServerBackend& server) {
  try {
    server.check();
  } catch (const HostError&) {
    if (server.refused()) throw HostError(server.lastConnectError());
    throw HostError("No pude conectar con el servidor del consultorio: " +
                    server.lastConnectError());
  }
  return server.empty();
}

std::string moveToServer(LocalDb& db, const ServerSettings& settings, const Clock& clock) {
  ServerBackend server(settings.params());
  if (!serverIsEmpty(server)) throw HostError(ServerBackend::kNotEmptyMessage);
  std::vector<DocRow> rows = db.load();
  if (rows.empty()) {
    throw HostError("Esta computadora no tiene datos del consultorio para pasar al servidor.");
  }
  // The local file stays whole, and a copy of it is kept before anything moves.
  const auto seconds =
      std::chrono::floor<std::chrono::seconds>(std::chrono::milliseconds(clock.nowMillis()))
          .count();
  // Milliseconds are floored to whole seconds for the name: 1700000000999 gives
  // "antes-del-servidor-1700000000.db".
  const std::string copyName =
      std::string(kBeforeServerCopyPrefix) + std::to_string(seconds) + ".db";
  std::error_code ec;
  std::filesystem::create_directories(db.backupsDir(), ec);
  vacuumInto(db, db.backupsDir() / copyName);
  server.moveInto(rows);
  // Must stay after moveInto: these settings are what readServerSettings finds in the data folder
  // later.
  writeServerSettings(db.dataDir(), settings);
  const std::string count =
      rows.size() == 1 ? "1 documento" : std::to_string(rows.size()) + " documentos";
  return "Se pasaron " + count + " al servidor " + settings.place() +
         "; el archivo local quedó como copia en " + std::string(LocalDb::kBackupsFolderName) +
         "/" + copyName + ".";
}

}  // namespace quelvo
