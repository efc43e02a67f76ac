// Installer: the last step of an update, running an installer whose signature has already
// been checked. On Linux it is the program's Debian package, checked again and installed as
// root (see package_install.h); on Windows an MSI run by msiexec in passive mode. Tests put a
// fake in its place. Main thread only.
#ifndef QUELVO_HOST_UPDATE_INSTALLER_H_
#define QUELVO_HOST_UPDATE_INSTALLER_H_

#include <QByteArray>
#include <QString>
#include <memory>

namespace quelvo::host {

// A downloaded installer with what it must be: the text of its ".minisig" signature and the
// version the manifest offered.
struct UpdatePackage {
  QString file;
  QByteArray signature;
  QString version;
};

class Installer {
 public:
  virtual ~Installer() = default;

  // The installer file's name suffix this system runs (".deb", ".msi").
  virtual QString fileSuffix() const = 0;
  // Installs `package` and returns once the new version is in place (or handed to a system
  // installer that finishes it on its own). Throws HostError with the message to show.
  virtual void install(const UpdatePackage& package) = 0;
  // True when the installer starts the new version itself, so relaunching only has to quit.
  virtual bool startsProgramItself() const { return false; }
};

// The installer of this system, for a program of `runningVersion`.
std::unique_ptr<Installer> makeSystemInstaller(const QString& runningVersion);

}  // namespace quelvo::host

#endif  // QUELVO_HOST_UPDATE_INSTALLER_H_
