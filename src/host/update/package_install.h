// Installing a downloaded Debian package of the program as root, from a copy nobody else can
// change: the file is copied into a fresh folder only root can open, the copy's minisign
// signature is checked again, the package's own name and version (read with `dpkg-deb -f`)
// must be the program's and the offered version, newer than the running one, and only then
// `dpkg -i` runs on that copy. It is the privileged half of an update (`quelvo --install-update`,
// started through pkexec), or runs inside the program when it already runs as root. The
// Installer that starts it lives here too. Main thread only; needs a Qt application object.
#ifndef QUELVO_HOST_UPDATE_PACKAGE_INSTALL_H_
#define QUELVO_HOST_UPDATE_PACKAGE_INSTALL_H_

#include <QByteArray>
#include <QString>
#include <memory>

#include "host/update/installer.h"

namespace quelvo::host {

// The system programs used; tests put stand-ins in their place.
struct PackageTools {
  QString dpkg = QStringLiteral("/usr/bin/dpkg");
  QString dpkgDeb = QStringLiteral("/usr/bin/dpkg-deb");
};

// What a package must be to be installed.
struct PackageCheck {
  QString publicKeyText;  // base64 of the minisign ".pub" file
  QString runningVersion;
  QString packageName = QStringLiteral("quelvo");
  PackageTools tools;
};

// Copies, checks and installs. Throws HostError with the message to show; nothing is installed
// then.
void installSignedPackage(const UpdatePackage& package, const PackageCheck& check);

// How the Debian installer reaches root: as root it installs in process; otherwise it runs
// `pkexec PROGRAM --install-update FILE --update-signature BASE64 --update-version VERSION`,
// whose standard output is the message of a refusal.
struct DebInstallerSetup {
  PackageCheck check;
  bool asRoot = false;
  QString pkexec = QStringLiteral("/usr/bin/pkexec");
  // The packaged program, owned by root: the privileged half never runs from a file the user
  // could change.
  QString program = QStringLiteral("/usr/bin/quelvo");
};

std::unique_ptr<Installer> makeDebInstaller(DebInstallerSetup setup);

// The privileged half's command line options.
inline constexpr char kInstallUpdateOption[] = "--install-update";
inline constexpr char kUpdateSignatureOption[] = "--update-signature";
inline constexpr char kUpdateVersionOption[] = "--update-version";

}  // namespace quelvo::host

#endif  // QUELVO_HOST_UPDATE_PACKAGE_INSTALL_H_
