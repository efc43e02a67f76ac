/*
 * Keeps the server connection in a JSON file in the data folder and turns it into libpq
 * parameters. Settings come from that file or from a connection URL, and a certificate can be
 * added from the server itself or from a PEM file. The PEM text is stored inside the JSON, and a
 * separate certificate file is rebuilt from it on reading, because libpq takes a path. Both files
 * are written through writeOwnerOnly, and checkServerSettings guards reading, writing and URL
 * parsing alike.
 */
#include "core/db/server_settings.h"

#include <fcntl.h>
#include <libpq-fe.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "core/base/store_error.h"
#include "core/db/temporary_name.h"
#include "core/store/json.h"
#include "core/store/value.h"

namespace quelvo {
namespace {

namespace fs = std::filesystem;

constexpr char kDamaged[] =
    "El archivo servidor.json de la carpeta de datos está dañado; conectá de nuevo el servidor.";

// A missing key and a value of another type both read as empty, so optional fields need no special
// case; an empty host or database is caught later by checkServerSettings.
std::string textAt(const Map& map, std::string_view key) {
  const Value* value = map.find(key);
  return value != nullptr && value->isString() ? value->asString() : std::string();
}

// Replaces `dest` by renaming a finished temporary file over it, so a failed write leaves the
// previous contents in place.
void writeOwnerOnly(const fs::path& dest, const std::string& bytes) {
  const fs::path temporary = temporaryNameFor(dest);
  int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) throw HostError("No pude guardar la conexión al servidor.");
  // The mode given to open applies only when the file is created, so fchmod also covers a leftover
  // temporary file. A short write counts as failure, and fsync comes before the rename so the new
  // name does not point at unflushed data.
  bool ok = ::fchmod(fd, 0600) == 0 &&
            ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) &&
            ::fsync(fd) == 0;
  // close stands on the left of && so the descriptor is closed even when an earlier step failed.
  ok = ::close(fd) == 0 && ok;
  std::error_code ec;
  if (ok) fs::rename(temporary, dest, ec);
  if (!ok || ec) {
    fs::remove(temporary, ec);
    throw HostError("No pude guardar la conexión al servidor.");
  }
}

// An empty file answers an empty string; nullopt means it could not be opened or read.
std::optional<std::string> readWhole(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::stringstream bytes;
  bytes << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return bytes.str();
}

// libpq reads the accepted certificate from a file: `pem` there, rewritten only when it is not
// there as kept.
void keepCertificate(ServerSettings& settings, const fs::path& file) {
  // A missing file reads as nullopt, which compares unequal to any text, so it is written too.
  if (readWhole(file) != settings.certificate.pem) writeOwnerOnly(file, settings.certificate.pem);
  settings.certificateFile = file;
}

}  // namespace

std::string ServerSettings::place() const {
  return host + ":" + std::to_string(port) + "/" + database;
}

ServerParams ServerSettings::params() const {
  ServerParams params = {{"host", host}, {"port", std::to_string(port)}, {"dbname", database}};
  if (!user.empty()) params.emplace_back("user", user);
  if (!password.empty()) params.emplace_back("password", password);
  if (!accepted()) throw HostError(kNotAcceptedMessage);
  // A configured CA file takes precedence over a stored certificate.
  if (!caFile.empty()) {
    params.emplace_back("sslmode", "verify-full");
    params.emplace_back("sslrootcert", caFile);
  } else {
    // verify-ca checks the certificate against the root file but not the host name; verify-full
    // checks both.
    params.emplace_back("sslmode", certificate.selfSigned ? "verify-ca" : "verify-full");
    params.emplace_back("sslrootcert", certificateFile.string());
  }
  // libpq then refuses any login without channel binding, which needs SCRAM over TLS, so a server
  // asking for a plain or MD5 password is turned down.
  params.emplace_back("channel_binding", "require");
  return params;
}

void checkServerSettings(const ServerSettings& settings) {
  if (settings.host.empty()) throw HostError("Indicá la dirección del servidor.");
  if (settings.database.empty()) throw HostError("Indicá el nombre de la base de datos.");
  if (settings.port < 1 || settings.port > 65535) {
    throw HostError("El puerto debe ser un número entre 1 y 65535.");
  }
}

std::optional<ServerSettings> readServerSettings(const fs::path& dataDir) {
  const fs::path file = dataDir / ServerSettings::kFileName;
  std::error_code ec;
  if (!fs::exists(file, ec)) return std::nullopt;
  std::optional<std::string> bytes = readWhole(file);
  if (!bytes) throw HostError(kDamaged);
  ServerSettings settings;
  try {
    Map map = decodeDocument(*bytes);
    settings.host = textAt(map, "host");
    settings.database = textAt(map, "database");
    settings.user = textAt(map, "user");
    settings.password = textAt(map, "password");
    settings.caFile = textAt(map, "caFile");
    settings.certificate.pem = textAt(map, "certificate");
    settings.certificate.fingerprint = textAt(map, "fingerprint");
    const Value* name = map.find("verifyName");
    // Only an explicit true in "verifyName" clears selfSigned; a missing or non-boolean value
    // leaves it set. This mirrors writeServerSettings, which stores the key only when selfSigned
    // is false.
    settings.certificate.selfSigned = name == nullptr || !name->isBool() || !name->asBool();
    const Value* port = map.find("port");
    if (port != nullptr && port->isNumber()) settings.port = static_cast<int>(port->asNumber());
    // Inside the try, so a port of 0 or an empty host in the file is reported as a damaged file
    // rather than with the message meant for someone typing settings.
    checkServerSettings(settings);
  } catch (const std::exception&) {
    throw HostError(kDamaged);
  }
  if (!settings.certificate.pem.empty()) {
    keepCertificate(settings, dataDir / ServerSettings::kCertificateFileName);
  }
  return settings;
}

void writeServerSettings(const fs::path& dataDir, const ServerSettings& settings) {
  checkServerSettings(settings);
  Map map{{"host", settings.host},
          {"port", static_cast<double>(settings.port)},
          {"database", settings.database},
          {"user", settings.user},
          {"password", settings.password}};
  if (!settings.caFile.empty()) map.set("caFile", settings.caFile);
  if (!settings.certificate.pem.empty()) {
    map.set("certificate", settings.certificate.pem);
    map.set("fingerprint", settings.certificate.fingerprint);
    if (!settings.certificate.selfSigned) map.set("verifyName", true);
    // keepCertificate sets certificateFile on its argument, and `settings` is const, so it works
    // on a copy. That path is not stored in the JSON; readServerSettings derives it again.
    ServerSettings kept = settings;
    keepCertificate(kept, dataDir / ServerSettings::kCertificateFileName);
  }
  writeOwnerOnly(dataDir / ServerSettings::kFileName, encodeDocument(map));
}

ServerSettings withServerCertificate(ServerSettings settings, std::string_view fingerprint,
                                     const fs::path& pemFile) {
  settings.certificate =
      readServerCertificate(settings.host, settings.port, std::chrono::seconds(5));
  // An empty `fingerprint` skips the comparison. With one given, a mismatch throws before
  // `pemFile` is written.
  if (!fingerprint.empty() && settings.certificate.fingerprint != fingerprint) {
    throw HostError(notTheConfiguredServer(settings.certificate.fingerprint));
  }
  keepCertificate(settings, pemFile);
  return settings;
}

ServerSettings withCertificateFile(ServerSettings settings, const fs::path& file) {
  std::optional<std::string> pem = readWhole(file);
  if (!pem) throw HostError("No pude leer el certificado del servidor en " + file.string() + ".");
  settings.certificate = certificateFromPem(*pem);
  // The caller's file is used where it lies, not copied, so it must still be there when libpq
  // connects with these settings.
  settings.certificateFile = file;
  return settings;
}

ServerSettings serverSettingsFromUrl(std::string_view url) {
  const std::string text(url);
  char* error = nullptr;
  PQconninfoOption* options = PQconninfoParse(text.c_str(), &error);
  if (options == nullptr) {
    if (error != nullptr) PQfreemem(error);
    throw HostError("No entiendo la dirección del servidor; usá postgresql://usuario@equipo/base.");
  }
  ServerSettings settings;
  bool password = false;
  for (PQconninfoOption* option = options; option->keyword != nullptr; ++option) {
    // Options absent from the URL have a null value here, so their fields keep the defaults of
    // ServerSettings.
    if (option->val == nullptr) continue;
    const std::string_view keyword = option->keyword;
    const std::string value = option->val;
    if (keyword == "host") settings.host = value;
    if (keyword == "port") settings.port = std::atoi(value.c_str());
    if (keyword == "dbname") settings.database = value;
    if (keyword == "user") settings.user = value;
    if (keyword == "password") password = true;
    if (keyword == "sslrootcert") settings.caFile = value;
  }
  PQconninfoFree(options);
  // Thrown only after PQconninfoFree, so the refusal does not leak the parsed options.
  if (password) throw HostError(kPasswordInAddressMessage);
  if (settings.host.empty()) settings.host = "localhost";
  checkServerSettings(settings);
  return settings;
}

// Takes the first line only and drops one trailing carriage return: "abc\r\nnotes" gives "abc",
// while spaces are kept. An empty file fails in getline and gets the unreadable message; a file
// starting with a newline gets the empty-line one.
std::string readPasswordFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::string line;
  if (!in || !std::getline(in, line)) {
    throw HostError("No pude leer la contraseña del archivo " + file.string() + ".");
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.empty()) {
    throw HostError("La primera línea del archivo " + file.string() +
                    " está vacía: tiene que tener la contraseña.");
  }
  return line;
}

}  // namespace quelvo
