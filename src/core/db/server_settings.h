// Server settings: where this computer finds the practice's PostgreSQL server, kept in the data
// folder's "servidor.json", readable and writable by its owner only (mode 0600), because it
// holds the password. No file: the practice is on the local file. The password is never
// logged, shown or answered to the page; only host, port and database are. Thread-safe: no
// shared state.
#ifndef QUELVO_CORE_DB_SERVER_SETTINGS_H_
#define QUELVO_CORE_DB_SERVER_SETTINGS_H_

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/db/server_backend.h"

namespace quelvo {

struct ServerSettings {
  static constexpr const char* kFileName = "servidor.json";
  static constexpr int kDefaultPort = 5432;

  std::string host;
  int port = kDefaultPort;
  std::string database;
  std::string user;
  std::string password;
  std::string caFile;  // a CA certificate (PEM): the server's certificate is then verified

  // "{host}:{port}/{database}", as the screens show it.
  std::string place() const;
  // libpq's parameters: TLS whenever the server offers it ("prefer"), and "verify-full"
  // against the CA file when there is one.
  ServerParams params() const;
};

// The settings in `dataDir`, or nothing when the file is absent. Throws HostError when it is
// there but cannot be read or is damaged.
std::optional<ServerSettings> readServerSettings(const std::filesystem::path& dataDir);
// Writes the file (owner only, complete or not at all). Throws HostError on failure.
void writeServerSettings(const std::filesystem::path& dataDir, const ServerSettings& settings);
// Reads a "postgresql://user@host:port/database" address (or libpq's "key=value" form), which
// holds no password: on a command line any account of the computer reads it. Throws HostError
// with a Spanish reason when it cannot be read, names no database or holds a password
// (kPasswordInAddressMessage).
ServerSettings serverSettingsFromUrl(std::string_view url);
inline constexpr char kPasswordInAddressMessage[] =
    "La dirección del servidor no lleva la contraseña: en la línea de comandos la puede leer "
    "cualquier cuenta de esta computadora. Sacala de la dirección; Quelvo la pide en la "
    "terminal, o la lee del archivo que indiques con --password-file ARCHIVO.";
// The password kept in `file` for --password-file: its first line, without the line's end.
// Throws HostError when the file cannot be read or its first line is empty.
std::string readPasswordFile(const std::filesystem::path& file);
// Checks what a person typed: host and database given, port between 1 and 65535. Throws
// HostError with the reason.
void checkServerSettings(const ServerSettings& settings);

}  // namespace quelvo

#endif  // QUELVO_CORE_DB_SERVER_SETTINGS_H_
