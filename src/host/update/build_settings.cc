/*
 * Builds the update settings from values compiled into the program, with a test's manifest address
 * or certificate file applied on top. The public key has no such override.
 */
#include "host/update/build_settings.h"

#include <QSslCertificate>

#include "core/base/host_error.h"

namespace quelvo::host {

UpdateSettings updateSettings(const QString& testManifestUrl,
                              const QString& testCertificateAuthorityFile) {
  UpdateSettings settings;
  settings.manifestUrl = QUrl(testManifestUrl.isEmpty() ? QStringLiteral(QUELVO_UPDATE_MANIFEST_URL)
                                                        : testManifestUrl);
  settings.publicKeyText = builtInUpdatePublicKey();
  if (!testCertificateAuthorityFile.isEmpty()) {
    settings.extraCertificateAuthorities =
        QSslCertificate::fromPath(testCertificateAuthorityFile, QSsl::Pem);
    // fromPath throws nothing: an empty list is the only sign that the file gave no certificate.
    if (settings.extraCertificateAuthorities.isEmpty()) {
      throw HostError("no pude leer el certificado " + testCertificateAuthorityFile.toStdString());
    }
  }
  return settings;
}

QString builtInUpdatePublicKey() { return QStringLiteral(QUELVO_UPDATE_PUBLIC_KEY); }

}  // namespace quelvo::host
