// The Debian package installer: `dpkg -i`, as root directly or through pkexec, which asks the
// user for an administrator's password. The window keeps drawing while it runs.
#include <unistd.h>

#include <QEventLoop>
#include <QProcess>

#include "core/store/store_error.h"
#include "host/update/installer.h"

namespace quelvo::host {
namespace {

// pkexec's own exit statuses: the user dismissed the password dialog, or was not allowed.
constexpr int kPkexecDismissed = 126;
constexpr int kPkexecNotAuthorized = 127;

class DebInstaller final : public Installer {
 public:
  QString fileSuffix() const override { return QStringLiteral(".deb"); }

  void install(const QString& file) override {
    QStringList command{QStringLiteral("/usr/bin/dpkg"), QStringLiteral("-i"), file};
    const bool elevated = ::geteuid() != 0;
    if (elevated) command.prepend(QStringLiteral("/usr/bin/pkexec"));

    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    process.start(command.takeFirst(), command);
    if (!process.waitForStarted()) {
      throw HostError("No se pudo instalar la actualización: no encuentro " +
                      process.program().toStdString() + ".");
    }
    loop.exec();
    if (process.state() != QProcess::NotRunning) {
      process.kill();
      process.waitForFinished();
      throw HostError("Se cerró Quelvo antes de terminar la instalación.");
    }
    const int status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    if (status == 0) return;
    if (elevated && (status == kPkexecDismissed || status == kPkexecNotAuthorized)) {
      throw HostError(
          "No se instaló la actualización: hace falta la clave de un administrador de la "
          "computadora.");
    }
    throw HostError("No se pudo instalar la actualización (dpkg terminó con el código " +
                    std::to_string(status) + ").");
  }
};

}  // namespace

std::unique_ptr<Installer> makeSystemInstaller() { return std::make_unique<DebInstaller>(); }

}  // namespace quelvo::host
