// Installer: the last step of an update, running an installer whose signature has already
// been checked. On Linux it is the program's Debian package, installed with `dpkg -i` (through
// `pkexec` when the program does not run as root); on Windows an MSI run by msiexec in passive
// mode. Tests put a fake in its place. Main thread only.
#ifndef QUELVO_HOST_UPDATE_INSTALLER_H_
#define QUELVO_HOST_UPDATE_INSTALLER_H_

#include <QString>
#include <memory>

namespace quelvo::host {

class Installer {
 public:
  virtual ~Installer() = default;

  // The installer file's name suffix this system runs (".deb", ".msi").
  virtual QString fileSuffix() const = 0;
  // Installs from `file` and returns once the new version is in place (or handed to a system
  // installer that finishes it on its own). Throws HostError with the message to show.
  virtual void install(const QString& file) = 0;
  // True when the installer starts the new version itself, so relaunching only has to quit.
  virtual bool startsProgramItself() const { return false; }
};

// The installer of this system.
std::unique_ptr<Installer> makeSystemInstaller();

}  // namespace quelvo::host

#endif  // QUELVO_HOST_UPDATE_INSTALLER_H_
