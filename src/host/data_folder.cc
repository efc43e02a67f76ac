/*
 * Works out the data folder's path without creating anything, and separately creates that folder
 * and passes it to keepOwnerOnly.
 */
#include "host/data_folder.h"

#include <QDir>
#include <QStandardPaths>
#include <filesystem>
#include <system_error>

#include "core/base/store_error.h"
#include "core/db/private_files.h"
#include "host/app_identity.h"

namespace quelvo::host {
namespace {

QString userDataRoot() {
#ifdef Q_OS_WIN
  // Roaming, so the data follow the user's profile.
  return QDir::fromNativeSeparators(qEnvironmentVariable("APPDATA"));
#else
  return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
#endif
}

}  // namespace

QString resolveDataFolder(const QString& overridePath, bool demo) {
  // A relative override counts from the current directory: "../datos" given in /srv/app becomes
  // /srv/datos.
  if (!overridePath.isEmpty()) return QDir::cleanPath(QDir(overridePath).absolutePath());
  const QString root = userDataRoot();
  if (root.isEmpty()) throw HostError("No encuentro la carpeta de datos del usuario.");
  QString name = QString::fromLatin1(kAppIdentifier);
  if (demo) name += QStringLiteral("-demostracion");
  return QDir::cleanPath(QDir(root).absoluteFilePath(name));
}

void createDataFolder(const QString& path) {
  const std::filesystem::path folder = path.toStdU16String();
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  std::error_code ignored;
  // A plain file already at the path may not count as an error for create_directories, so it is
  // turned into one here.
  if (!error && !std::filesystem::is_directory(folder, ignored)) {
    error = std::make_error_code(std::errc::not_a_directory);
  }
  if (error) {
    throw HostError("No pude crear la carpeta de datos " + path.toStdString() + ": " +
                    error.message());
  }
  // Reached for a folder that already existed too, not just for a new one.
  keepOwnerOnly(folder);
}

}  // namespace quelvo::host
