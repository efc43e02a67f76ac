// Server settings: where this computer finds the practice's PostgreSQL server and how it knows
// it is that server, kept in the data folder's "servidor.json", readable and writable by its
// owner only (mode 0600), because it holds the password. No file: the practice is on the local
// file. The file also keeps the server's certificate, accepted once by a person who compared its
// fingerprint ("Probar"); every connection is then verified against it, and it is written beside
// the file as "servidor.pem" for libpq to read. The password is never logged, shown or answered
// to the page, and never taken from a command line; only host, port and database are shown.
// Thread-safe: no shared state.
#ifndef QUELVO_CORE_DB_SERVER_SETTINGS_H_
#define QUELVO_CORE_DB_SERVER_SETTINGS_H_

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/db/server_backend.h"
#include "core/db/server_certificate.h"

namespace quelvo {

struct ServerSettings {
  static constexpr const char* kFileName = "servidor.json";
  static constexpr const char* kCertificateFileName = "servidor.pem";
  static constexpr int kDefaultPort = 5432;

  std::string host;
  int port = kDefaultPort;
  std::string database;
  std::string user;
  std::string password;
  // The server's certificate as this computer accepted it; no PEM for the file of an earlier
  // version, which checked nothing: that computer must accept it once.
  ServerCertificate certificate;
  // Where libpq reads `certificate` (servidor.pem, or the file named on the command line); not
  // kept in servidor.json.
  std::filesystem::path certificateFile;
  // A certificate authority (PEM) named in the address (sslrootcert): the server's certificate is
  // then verified against it, with the server's name.
  std::string caFile;

  // "{host}:{port}/{database}", as the screens show it.
  std::string place() const;
  // Whether connections can be verified: a certificate accepted, or an authority named.
  bool accepted() const { return !certificateFile.empty() || !caFile.empty(); }
  // libpq's parameters, each a setting of its own: TLS always, the server verified against the
  // accepted certificate before anything else is sent (verify-ca for one that signed itself, which
  // only its own key passes; verify-full, the name too, for one an authority signed), and channel
  // binding required, so a password exchange relayed through anyone in between fails. Throws
  // HostError (kNotAcceptedMessage) when nothing was accepted.
  ServerParams params() const;
};

inline constexpr char kNotAcceptedMessage[] =
    "Esta computadora todavía no aceptó el certificado del servidor del consultorio: Quelvo no "
    "se conecta sin verificar que el servidor es el que se configuró. Abrí Quelvo (no la pantalla "
    "de la sala) para comparar su huella y aceptarlo.";

// The settings in `dataDir`, or nothing when the file is absent. Throws HostError when it is
// there but cannot be read or is damaged.
std::optional<ServerSettings> readServerSettings(const std::filesystem::path& dataDir);
// The accepted certificate is written to servidor.pem beside it (and `certificateFile` names it).
// Writes the file and servidor.pem (owner only, each complete or not at all). Throws HostError
// on failure.
void writeServerSettings(const std::filesystem::path& dataDir, const ServerSettings& settings);
// `settings` with the certificate the server shows now accepted, written to `pemFile` for the
// connection to read. With `fingerprint` (the one a person accepted on seeing it) the server must
// show that one still: otherwise HostError "El servidor no es el que se configuró…". Throws
// HostError when the server does not answer or offers no TLS.
ServerSettings withServerCertificate(ServerSettings settings, std::string_view fingerprint,
                                     const std::filesystem::path& pemFile);
// `settings` with the certificate in the PEM file `file` accepted (the server's own, as its
// administrator copied it from the server). Throws HostError when the file holds none.
ServerSettings withCertificateFile(ServerSettings settings, const std::filesystem::path& file);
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
