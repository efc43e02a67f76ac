// UpdateService: the program's self-update client. `check` reads the release manifest and
// answers the newer version it offers; `install` downloads that version's installer for this
// system, reports the download's progress, verifies the installer's minisign signature against
// the configured public key and only then hands it to the Installer, which checks it again
// where the user cannot change it. One install runs at a time. Https only, with the
// certificate and host-name checks always on; a redirect to plain http is refused.
//
// Both calls are synchronous for their caller but keep the window alive: they run a local
// event loop while the network works, so other events (and other page commands) are handled
// meanwhile. Failures are HostErrors with the Spanish message to show. Main thread only.
#ifndef QUELVO_HOST_UPDATE_UPDATE_SERVICE_H_
#define QUELVO_HOST_UPDATE_UPDATE_SERVICE_H_

#include <QList>
#include <QNetworkAccessManager>
#include <QSslCertificate>
#include <QString>
#include <QUrl>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "host/update/installer.h"
#include "host/update/release_manifest.h"

class QNetworkReply;

namespace quelvo::host {

struct UpdateSettings {
  QUrl manifestUrl;
  // Base64 text of the minisign ".pub" file whose secret key signs the installers.
  QString publicKeyText;
  // Added to the system's certificate authorities; only tests set it.
  QList<QSslCertificate> extraCertificateAuthorities;
  // A server that sends nothing for this long has failed.
  std::chrono::milliseconds checkTimeout{20'000};
  std::chrono::milliseconds downloadTimeout{60'000};
  qint64 maxManifestBytes = 1 << 20;
  qint64 maxInstallerBytes = qint64{1} << 30;
};

struct UpdateOffer {
  QString version;
  std::optional<QString> notes;
  ReleaseInstaller installer;
};

class UpdateService {
 public:
  UpdateService(UpdateSettings settings, QString runningVersion,
                std::unique_ptr<Installer> installer);
  ~UpdateService();
  UpdateService(const UpdateService&) = delete;
  UpdateService& operator=(const UpdateService&) = delete;

  // The newer version the manifest offers for this system, or nothing when it offers no newer
  // one. Each offer is remembered for installOffered.
  std::optional<UpdateOffer> check();

  // Downloads, verifies and installs `offer`. `progress` receives whole percentages, each
  // different from the last, never above 100, and none while the length is unknown. While one
  // install runs, another is refused with StoreError "failed-precondition".
  void install(const UpdateOffer& offer, const std::function<void(int)>& progress);

  // Installs the offer of `version` that a check of this run answered, whatever later checks
  // found: what the user was shown is what gets installed.
  void installOffered(const QString& version, const std::function<void(int)>& progress);

  bool installerStartsProgramItself() const { return installer_->startsProgramItself(); }

 private:
  QNetworkReply* get(const QUrl& url, std::chrono::milliseconds timeout);

  UpdateSettings settings_;
  QString runningVersion_;
  std::unique_ptr<Installer> installer_;
  QNetworkAccessManager network_;
  std::map<QString, UpdateOffer> offers_;  // by version
  bool installing_ = false;
};

}  // namespace quelvo::host

#endif  // QUELVO_HOST_UPDATE_UPDATE_SERVICE_H_
