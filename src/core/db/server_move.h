// Moving a practice from this computer's local file onto the practice's server ("Pasar los datos
// de esta computadora al servidor…", quelvo --move-to-server): only into a server that holds no
// practice, with the local file kept as a copy under "copias/" first, and the connection kept in
// "servidor.json" once the data are there, so the next start opens the server. Main thread.
#ifndef QUELVO_CORE_DB_SERVER_MOVE_H_
#define QUELVO_CORE_DB_SERVER_MOVE_H_

#include <string>

#include "core/base/clock.h"
#include "core/db/local_db.h"
#include "core/db/server_backend.h"
#include "core/db/server_settings.h"

namespace quelvo {

inline constexpr std::string_view kBeforeServerCopyPrefix = "antes-del-servidor-";

// Whether the server holds no practice. Throws HostError "No pude conectar con el servidor del
// consultorio: …" when it cannot be reached.
bool serverIsEmpty(ServerBackend& server);

// Moves every document of `db` onto the server `settings` name, in one transaction, and
// answers a one-line summary. Refused (HostError, nothing moved) when the server cannot be
// reached, already holds a practice, or the copy of the local file cannot be written.
std::string moveToServer(LocalDb& db, const ServerSettings& settings, const Clock& clock);

}  // namespace quelvo

#endif  // QUELVO_CORE_DB_SERVER_MOVE_H_
