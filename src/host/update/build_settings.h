// The update settings fixed when the program is built (CMake cache variables
// QUELVO_UPDATE_MANIFEST_URL and QUELVO_UPDATE_PUBLIC_KEY), and the two overrides that exist
// for tests only: another manifest address and one more certificate authority to trust. The
// checks stay on with either: https only, certificate and host name verified.
#ifndef QUELVO_HOST_UPDATE_BUILD_SETTINGS_H_
#define QUELVO_HOST_UPDATE_BUILD_SETTINGS_H_

#include <QString>

#include "host/update/update_service.h"

namespace quelvo::host {

// `testManifestUrl` and `testCertificateAuthorityFile` are empty unless a test gave them.
// Throws HostError when the certificate file cannot be read.
UpdateSettings updateSettings(const QString& testManifestUrl,
                              const QString& testCertificateAuthorityFile);

// The built-in public key: the only one the privileged install trusts, whatever the options.
QString builtInUpdatePublicKey();

}  // namespace quelvo::host

#endif  // QUELVO_HOST_UPDATE_BUILD_SETTINGS_H_
