/*
 * Turns the bytes of the release manifest into a ReleaseManifest, or refuses them whole, and
 * compares version numbers. parseReleaseManifest checks the fields in turn and passes each entry
 * of "platforms" to parseInstaller; a failed check ends in invalidManifest, so a caller gets a
 * complete manifest or one fixed HostError. parseVersion serves both the manifest's check and
 * isNewerVersion, so the two agree on what a version is.
 */
#include "host/update/release_manifest.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include "core/base/host_error.h"

namespace quelvo::host {
namespace {

[[noreturn]] void invalidManifest() {
  throw HostError("La información de la versión nueva no es válida.");
}

QString requiredText(const QJsonObject& object, const QString& key) {
  const QJsonValue value = object.value(key);
  // A missing key gives an undefined value, which is not a string, so absent, mistyped and empty
  // fields are refused alike.
  if (!value.isString() || value.toString().isEmpty()) invalidManifest();
  return value.toString();
}

ReleaseInstaller parseInstaller(const QJsonValue& value) {
  if (!value.isObject()) invalidManifest();
  const QJsonObject object = value.toObject();
  ReleaseInstaller installer;
  installer.url = QUrl(requiredText(object, QStringLiteral("url")), QUrl::StrictMode);
  if (!installer.url.isValid() || installer.url.scheme() != QLatin1String("https") ||
      installer.url.host().isEmpty()) {
    invalidManifest();
  }
  // Without the abort option Qt skips characters that are not base64 and would decode a damaged
  // signature into other bytes.
  const auto decoded =
      QByteArray::fromBase64Encoding(requiredText(object, QStringLiteral("signature")).toLatin1(),
                                     QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded || decoded.decoded.isEmpty()) invalidManifest();
  installer.signature = decoded.decoded;
  return installer;
}

}  // namespace

ReleaseManifest parseReleaseManifest(const QByteArray& json) {
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(json, &error);
  if (error.error != QJsonParseError::NoError || !document.isObject()) invalidManifest();
  const QJsonObject root = document.object();

  ReleaseManifest manifest;
  manifest.version = requiredText(root, QStringLiteral("version"));
  if (!parseVersion(manifest.version)) invalidManifest();
  const QJsonValue notes = root.value(QStringLiteral("notes"));
  if (notes.isString()) {
    // Empty notes stay unset, as absent or null ones do; a value of another type, such as a
    // number, refuses the manifest.
    if (!notes.toString().isEmpty()) manifest.notes = notes.toString();
  } else if (!notes.isUndefined() && !notes.isNull()) {
    invalidManifest();
  }
  manifest.pubDate = requiredText(root, QStringLiteral("pubDate"));
  if (!QDateTime::fromString(manifest.pubDate, Qt::ISODate).isValid()) invalidManifest();

  const QJsonValue platforms = root.value(QStringLiteral("platforms"));
  if (!platforms.isObject()) invalidManifest();
  const QJsonObject byPlatform = platforms.toObject();
  // Entries for other systems are checked too: one bad installer refuses the whole manifest.
  for (auto it = byPlatform.begin(); it != byPlatform.end(); ++it) {
    manifest.platforms.emplace(it.key(), parseInstaller(it.value()));
  }
  return manifest;
}

std::optional<std::array<unsigned, 3>> parseVersion(const QString& text) {
  // Nine digits at most keep each part within 32 bits (999999999 is below 4294967295), so toUInt
  // cannot overflow. Leading zeros are refused: "1.02.0" is not a version.
  static const QRegularExpression pattern(
      QStringLiteral("^(0|[1-9][0-9]{0,8})\\.(0|[1-9][0-9]{0,8})\\.(0|[1-9][0-9]{0,8})$"));
  const QRegularExpressionMatch match = pattern.match(text);
  if (!match.hasMatch()) return std::nullopt;
  return std::array<unsigned, 3>{match.captured(1).toUInt(), match.captured(2).toUInt(),
                                 match.captured(3).toUInt()};
}

bool isNewerVersion(const QString& candidate, const QString& running) {
  const auto next = parseVersion(candidate);
  const auto now = parseVersion(running);
  // Arrays compare part by part as numbers, so 1.0.10 comes after 1.0.9, which a text comparison
  // would get wrong.
  return next && now && *next > *now;
}

QString currentPlatformKey() {
#if defined(Q_OS_WIN)
  return QStringLiteral("windows-x86_64");
#else
  return QStringLiteral("linux-x86_64");
#endif
}

}  // namespace quelvo::host
