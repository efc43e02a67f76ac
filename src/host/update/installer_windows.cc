// The Windows installer: the MSI runs in passive mode (only its progress bar, no questions).
// Quelvo's own files are in use while it runs, so the installer is handed to a detached
// command that waits for msiexec and then starts the new Quelvo; this copy just quits.
#include <QCoreApplication>
#include <QDir>
#include <QProcess>

#include "core/base/host_error.h"
#include "host/update/installer.h"

namespace quelvo::host {
namespace {

class MsiInstaller final : public Installer {
 public:
  QString fileSuffix() const override { return QStringLiteral(".msi"); }

  // The MSI's signature was checked by the update service; its version is not read again.
  void install(const UpdatePackage& package) override {
    // Both paths come from this program (its temporary folder and its own executable), and
    // Windows paths cannot hold quotes, so quoting them is enough.
    const QString msi = QDir::toNativeSeparators(package.file);
    const QString program = QDir::toNativeSeparators(QCoreApplication::applicationFilePath());
    QProcess process;
    process.setProgram(QStringLiteral("cmd.exe"));
    process.setNativeArguments(
        QStringLiteral("/d /c \"start \"\" /wait msiexec.exe /i \"%1\" /passive /norestart & "
                       "start \"\" \"%2\"\"")
            .arg(msi, program));
    if (!process.startDetached()) {
      throw HostError("No se pudo iniciar el instalador de la actualización.");
    }
  }

  bool startsProgramItself() const override { return true; }
};

}  // namespace

std::unique_ptr<Installer> makeSystemInstaller(const QString&) {
  return std::make_unique<MsiInstaller>();
}

}  // namespace quelvo::host
