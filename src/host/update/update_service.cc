/*
 * Fetches the release manifest, remembers the offers found in it, and downloads, verifies and
 * hands over an installer. Both network paths go through get, which sets the https, certificate
 * and timeout rules, then waitFor, which runs a local event loop, then requireSuccess, which turns
 * a failed reply into a message. Because that loop lets other events in, installing_ guards
 * against a second install. Size and write failures are kept in flags by the signal handlers,
 * which abort the reply, and are thrown only after the wait has ended.
 */
#include "host/update/update_service.h"

#include <QEventLoop>
#include <QFile>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QTemporaryDir>

#include "core/base/store_error.h"
#include "host/update/download_progress.h"
#include "host/update/minisign.h"

namespace quelvo::host {
namespace {

// Disconnects before aborting, because abort emits signals and the handlers connected here capture
// locals of the calling method. Deletion is left to the event loop, since Qt may still be using
// the reply.
struct ReplyDeleter {
  void operator()(QNetworkReply* reply) const {
    if (reply == nullptr) return;
    reply->disconnect();
    if (!reply->isFinished()) reply->abort();
    reply->deleteLater();
  }
};
using ReplyPtr = std::unique_ptr<QNetworkReply, ReplyDeleter>;

void requireHttps(const QUrl& url) {
  if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty()) {
    throw HostError("Las actualizaciones se buscan y se descargan solo por https.");
  }
}

// Waits for the reply while the window goes on. Quitting the program ends every local loop;
// the reply is then dropped.
void waitFor(QNetworkReply& reply) {
  // A reply that has already finished will not emit finished again, so entering the loop then
  // could wait forever.
  if (!reply.isFinished()) {
    QEventLoop loop;
    QObject::connect(&reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
  }
  // The loop can also end because the program is quitting, so leaving it does not prove that the
  // reply is complete.
  if (!reply.isFinished()) {
    reply.abort();
    throw HostError("Se cerró Quelvo antes de terminar con la actualización.");
  }
}

[[noreturn]] void throwNetworkFailure(QNetworkReply& reply) {
  const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
  // Qt reports HTTP errors as reply errors too, so the status is looked at first: a 404 is shown
  // with its number instead of as a failed connection.
  if (status.isValid() && status.toInt() >= 400) {
    throw HostError("El servidor de actualizaciones respondió con el error " +
                    std::to_string(status.toInt()) + ".");
  }
  switch (reply.error()) {
    case QNetworkReply::TimeoutError:
    // A transfer timeout can arrive as a cancellation. The program's own aborts look the same, so
    // callers must test their own flags before they call requireSuccess.
    case QNetworkReply::OperationCanceledError:
      throw HostError("El servidor de actualizaciones no respondió a tiempo.");
    case QNetworkReply::SslHandshakeFailedError:
      throw HostError(
          "No se pudo comprobar que el servidor de actualizaciones sea el de Quelvo (certificado "
          "no válido).");
    case QNetworkReply::InsecureRedirectError:
      throw HostError("El servidor de actualizaciones quiso pasar a una conexión no segura.");
    default:
      throw HostError("No se pudo conectar con el servidor de actualizaciones.");
  }
}

// Every failure of a finished reply, including a redirect that ended outside https.
void requireSuccess(QNetworkReply& reply) {
  if (reply.error() != QNetworkReply::NoError) throwNetworkFailure(reply);
  // After redirects this is the final address, not the one that was asked for.
  requireHttps(reply.url());
  const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
  // Qt does not treat other success codes as errors, but only a 200 is accepted here: a 204, for
  // example, is refused.
  if (status.isValid() && status.toInt() != 200) {
    throw HostError("El servidor de actualizaciones respondió con el error " +
                    std::to_string(status.toInt()) + ".");
  }
}

[[noreturn]] void throwSignatureFailure(MinisignFailure failure) {
  switch (failure) {
    case MinisignFailure::kWrongKey:
      throw HostError(
          "La actualización no está firmada con la clave de Quelvo. No se instaló nada.");
    case MinisignFailure::kMalformed:
      throw HostError("La firma de la actualización no es válida. No se instaló nada.");
    default:
      throw HostError(
          "La firma de la actualización no coincide con el archivo descargado. No se instaló "
          "nada.");
  }
}

// An install's download: the file it writes and what it has counted so far.
struct Download {
  QFile& file;
  const std::function<void(int)>& progress;
  qint64 maxBytes;
  DownloadProgress counted;
  bool tooBig = false;
  bool writeFailed = false;

  // Qt hides the length of a compressed answer (it hands over the expanded bytes), so such a
  // download counts as one of unknown length.
  void started(QNetworkReply& reply) {
    const QVariant length = reply.header(QNetworkRequest::ContentLengthHeader);
    // Zero stands for an unknown length.
    counted.start(length.isValid() ? length.toLongLong() : 0);
    // A declared length over the limit stops the download early; drain also counts what really
    // arrives, for answers whose length is unknown or wrong.
    if (counted.total() > maxBytes) tooBig = true;
  }

  void drain(QNetworkReply& reply) {
    const QByteArray chunk = reply.readAll();
    if (chunk.isEmpty()) return;
    // A short write, as on a full disk, only sets the flag; the handler that called drain aborts
    // the reply and install throws later.
    if (file.write(chunk) != chunk.size()) writeFailed = true;
    const std::optional<int> percent = counted.add(chunk.size());
    if (counted.received() > maxBytes) tooBig = true;
    if (percent && progress) progress(*percent);
  }
};

}  // namespace

UpdateService::UpdateService(UpdateSettings settings, QString runningVersion,
                             std::unique_ptr<Installer> installer)
    : settings_(std::move(settings)),
      runningVersion_(std::move(runningVersion)),
      installer_(std::move(installer)) {
  // Redirects are followed only to https (see get); nothing is ever cached.
  network_.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

UpdateService::~UpdateService() = default;

// The caller takes charge of the reply and must wrap it in a ReplyPtr, as check and install do.
QNetworkReply* UpdateService::get(const QUrl& url, std::chrono::milliseconds timeout) {
  requireHttps(url);
  QNetworkRequest request(url);
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                       QNetworkRequest::NoLessSafeRedirectPolicy);
  request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
  request.setTransferTimeout(static_cast<int>(timeout.count()));
  request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Quelvo/") + runningVersion_);
  QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
  tls.setPeerVerifyMode(QSslSocket::VerifyPeer);  // certificate and host name, always
  // These are added to the system's authorities and do not replace them.
  if (!settings_.extraCertificateAuthorities.isEmpty()) {
    tls.addCaCertificates(settings_.extraCertificateAuthorities);
  }
  request.setSslConfiguration(tls);
  return network_.get(request);
}

std::optional<UpdateOffer> UpdateService::check() {
  ReplyPtr reply(get(settings_.manifestUrl, settings_.checkTimeout));
  bool tooBig = false;
  QObject::connect(reply.get(), &QNetworkReply::readyRead, [&reply, &tooBig, this] {
    // Nothing is read until the reply has finished, so the bytes available are all those received
    // so far; with the default limit, more than 1048576 of them abort the reply.
    if (reply->bytesAvailable() > settings_.maxManifestBytes) {
      tooBig = true;
      reply->abort();
    }
  });
  waitFor(*reply);
  // Tested before requireSuccess, which would report the abort above as a server that did not
  // answer in time.
  if (tooBig) throw HostError("La información de la versión nueva no es válida.");
  requireSuccess(*reply);

  const ReleaseManifest manifest = parseReleaseManifest(reply->readAll());
  // This comes before the platform lookup, so a manifest without an installer for this system is
  // an error only when its version is newer.
  if (!isNewerVersion(manifest.version, runningVersion_)) return std::nullopt;
  const auto installer = manifest.platforms.find(currentPlatformKey());
  if (installer == manifest.platforms.end()) {
    throw HostError("La versión " + manifest.version.toStdString() +
                    " todavía no está disponible para esta computadora.");
  }
  UpdateOffer offer{manifest.version, manifest.notes, installer->second};
  // A later check that finds the same version replaces its offer; offers of other versions stay.
  offers_.insert_or_assign(offer.version, offer);
  return offer;
}

void UpdateService::installOffered(const QString& version,
                                   const std::function<void(int)>& progress) {
  const auto offer = offers_.find(version);
  if (offer == offers_.end()) throw HostError("No hay una versión nueva para instalar.");
  install(offer->second, progress);
}

void UpdateService::install(const UpdateOffer& offer, const std::function<void(int)>& progress) {
  // The banner and the this-computer screen can both ask; one download is enough.
  if (installing_) {
    throw StoreError("failed-precondition", "La versión nueva ya se está descargando.");
  }
  installing_ = true;
  // Clears the flag on every way out, exceptions included; otherwise one failed install would
  // block the next ones until the program restarts.
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{installing_};
  requireHttps(offer.installer.url);
  // The key is read before anything is downloaded, so a bad key setting fails at once.
  MinisignPublicKey key;
  try {
    key = parseMinisignPublicKeyText(settings_.publicKeyText.toStdString());
  } catch (const std::invalid_argument&) {
    throw HostError("La clave de las actualizaciones de este programa no es válida.");
  }

  // Deletes itself with its contents when install ends, also by an exception, unless auto-remove
  // is turned off at the end.
  QTemporaryDir folder;
  if (!folder.isValid()) {
    throw HostError("No pude crear una carpeta temporal para la actualización.");
  }
  const QString path =
      folder.filePath(QStringLiteral("quelvo-") + offer.version + installer_->fileSuffix());
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) {
    throw HostError("No pude guardar la actualización descargada.");
  }

  Download download{file, progress, settings_.maxInstallerBytes};
  ReplyPtr reply(get(offer.installer.url, settings_.downloadTimeout));
  // The headers are known before the body, so an installer declared too large is dropped without
  // downloading it.
  QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, [&] {
    download.started(*reply);
    if (download.tooBig) reply->abort();
  });
  QObject::connect(reply.get(), &QNetworkReply::readyRead, [&] {
    download.drain(*reply);
    if (download.tooBig || download.writeFailed) reply->abort();
  });
  waitFor(*reply);
  // Bytes may remain unread after the last readyRead. After a failure they are of no use, so they
  // are left.
  if (!download.tooBig && !download.writeFailed) download.drain(*reply);
  // Both flags are tested before requireSuccess because each of them aborted the reply, which
  // would otherwise be shown as a timeout.
  if (download.tooBig) throw HostError("El instalador de la actualización es demasiado grande.");
  if (download.writeFailed) throw HostError("No pude guardar la actualización descargada.");
  requireSuccess(*reply);
  reply.reset();
  // QFile buffers its writes, so a full disk may show only here. The verification below opens the
  // file by its path and needs all the bytes there.
  if (!file.flush()) throw HostError("No pude guardar la actualización descargada.");
  file.close();

  const MinisignFailure failure = verifyMinisignFile(key, offer.installer.signature.toStdString(),
                                                     std::filesystem::path(path.toStdU16String()));
  // Nothing reaches the installer unless the signature matches; throwing here also deletes the
  // downloaded file.
  if (failure != MinisignFailure::kNone) throwSignatureFailure(failure);

  installer_->install(UpdatePackage{path, offer.installer.signature, offer.version});
  // A system installer that finishes after this program quits still needs its file.
  if (installer_->startsProgramItself()) folder.setAutoRemove(false);
}

}  // namespace quelvo::host
