// The system installer on Linux: the program's Debian package, checked again and installed as
// root (see package_install.h).
#include <unistd.h>

#include "host/update/build_settings.h"
#include "host/update/installer.h"
#include "host/update/package_install.h"

namespace quelvo::host {

std::unique_ptr<Installer> makeSystemInstaller(const QString& runningVersion) {
  DebInstallerSetup setup;
  setup.check.publicKeyText = builtInUpdatePublicKey();
  setup.check.runningVersion = runningVersion;
  setup.asRoot = ::geteuid() == 0;
  return makeDebInstaller(std::move(setup));
}

}  // namespace quelvo::host
