// The release manifest: the small JSON document at "/updater/latest.json" on the maker's site
// that names the newest version and where its installers are:
//   {"version": "1.0.2", "notes": "…" (optional), "pubDate": "2026-03-07T12:00:00Z",
//    "platforms": {"linux-x86_64": {"url": "https://…/quelvo_1.0.2_amd64.deb",
//                                   "signature": "<base64 of the .minisig file>"},
//                  "windows-x86_64": {…}}}
// and the version arithmetic that decides whether it is an update. Pure functions.
#ifndef QUELVO_HOST_UPDATE_RELEASE_MANIFEST_H_
#define QUELVO_HOST_UPDATE_RELEASE_MANIFEST_H_

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <array>
#include <map>
#include <optional>

namespace quelvo::host {

struct ReleaseInstaller {
  QUrl url;              // https only
  QByteArray signature;  // the text of the ".minisig" file
};

struct ReleaseManifest {
  QString version;
  std::optional<QString> notes;
  QString pubDate;
  std::map<QString, ReleaseInstaller> platforms;
};

// Throws HostError "La información de la versión nueva no es válida." for anything that is not
// a manifest as above (a bad version, a non-https installer, a signature that is not base64…).
ReleaseManifest parseReleaseManifest(const QByteArray& json);

// Three dot-separated whole numbers ("1.0.1"); nothing when the text is not one.
std::optional<std::array<unsigned, 3>> parseVersion(const QString& text);

// True only when both are versions and `candidate` comes after `running`: no downgrades, and
// the same version is not an update.
bool isNewerVersion(const QString& candidate, const QString& running);

// This build's key in "platforms": "linux-x86_64" or "windows-x86_64".
QString currentPlatformKey();

}  // namespace quelvo::host

#endif  // QUELVO_HOST_UPDATE_RELEASE_MANIFEST_H_
