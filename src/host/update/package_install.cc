/*
 * Checks a Debian package and installs it as root. When the program already is root,
 * installSignedPackage does the work itself: private copy, signature, control fields, then dpkg,
 * where a HostError from one step keeps the later ones from running. Otherwise the program is
 * started through pkexec with the package's details as arguments, and its exit status and standard
 * output decide what the user is told. Child processes go through runToEnd, whose nested event
 * loop lets other events be handled before the install returns.
 */
#include "host/update/package_install.h"

#include <unistd.h>

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <stdexcept>

#include "core/base/host_error.h"
#include "host/update/minisign.h"
#include "host/update/release_manifest.h"

namespace quelvo::host {
namespace {

// 1 GiB (2^30 bytes), equal to verifyMinisignFile's default limit for legacy signatures, so a copy
// that passes here is not refused there for its size.
constexpr qint64 kMaxPackageBytes = qint64{1} << 30;

// pkexec's own exit statuses: the user dismissed the password dialog, or was not allowed.
constexpr int kPkexecDismissed = 126;
constexpr int kPkexecNotAuthorized = 127;

// Runs `process` (already set up) to its end while the window goes on; its exit status, -1 when
// it crashed. Throws HostError when it cannot start or the program quits meanwhile.
int runToEnd(QProcess& process, const QString& program, const QStringList& arguments) {
  QEventLoop loop;
  QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
  // A process that fails may report an error, so this signal ends the wait too.
  QObject::connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
  process.start(program, arguments);
  if (!process.waitForStarted()) {
    throw HostError("No se pudo instalar la actualización: no encuentro " + program.toStdString() +
                    ".");
  }
  // Skipped when the process is already over: its finished signal has passed, and a quit sent
  // before exec has no effect, so the loop would never end.
  if (process.state() != QProcess::NotRunning) loop.exec();
  // The loop can also end because the application is quitting. The child is then killed and waited
  // for, so that the QProcess is not destroyed while it runs.
  if (process.state() != QProcess::NotRunning) {
    process.kill();
    process.waitForFinished();
    throw HostError("Se cerró Quelvo antes de terminar la instalación.");
  }
  return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// Copies the package into `folder`, which only this user (root) can open, so what is checked
// and installed afterwards cannot be swapped by anyone else.
QString privateCopy(const QString& file, const QTemporaryDir& folder) {
  const QFileInfo source(file);
  if (!source.isFile() || source.size() > kMaxPackageBytes) {
    throw HostError("No encuentro el paquete de la actualización. No se instaló nada.");
  }
  QString copy = folder.filePath(QStringLiteral("quelvo.deb"));
  QFile in(file);
  QFile out(copy);
  // NewOnly makes the open fail if the name already exists, so the copy never lands in a file
  // someone else put there.
  if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
    throw HostError("No pude copiar el paquete de la actualización. No se instaló nada.");
  }
  // Counted again while copying, because the source may have grown since its size was read.
  qint64 copied = 0;
  while (!in.atEnd()) {
    const QByteArray chunk = in.read(1 << 20);
    copied += chunk.size();
    // An empty chunk before the end means a read error and would otherwise loop forever; a short
    // write means, for instance, a full disk.
    if (chunk.isEmpty() || copied > kMaxPackageBytes || out.write(chunk) != chunk.size()) {
      throw HostError("No pude copiar el paquete de la actualización. No se instaló nada.");
    }
  }
  // QFile buffers its writes, so a failed write may show only here. The file closes on return,
  // before anything reads the copy.
  if (!out.flush()) {
    throw HostError("No pude copiar el paquete de la actualización. No se instaló nada.");
  }
  return copy;
}

// Returns only when the signature matches; a malformed signature gets the same message as a bad
// one.
void verifySignature(const QString& copy, const QByteArray& signature, const QString& keyText) {
  MinisignPublicKey key;
  try {
    key = parseMinisignPublicKeyText(keyText.toStdString());
  } catch (const std::invalid_argument&) {
    throw HostError("La clave de las actualizaciones de este programa no es válida.");
  }
  const MinisignFailure failure =
      verifyMinisignFile(key, signature.toStdString(), std::filesystem::path(copy.toStdString()));
  if (failure == MinisignFailure::kNone) return;
  if (failure == MinisignFailure::kWrongKey) {
    throw HostError("La actualización no está firmada con la clave de Quelvo. No se instaló nada.");
  }
  throw HostError("La firma de la actualización no coincide con el paquete. No se instaló nada.");
}

// A field missing from dpkg-deb's output stays empty and is compared as such in checkFields.
struct PackageFields {
  QString name;
  QString version;
};

// The name and version written in the package's control file.
PackageFields readFields(const QString& copy, const QString& dpkgDeb) {
  QProcess process;
  process.setProcessChannelMode(QProcess::SeparateChannels);
  const int status =
      runToEnd(process, dpkgDeb,
               {QStringLiteral("-f"), copy, QStringLiteral("Package"), QStringLiteral("Version")});
  if (status != 0) {
    throw HostError(
        "El archivo descargado no es un paquete que se pueda instalar. No se instaló nada.");
  }
  PackageFields fields;
  for (const QByteArray& line : process.readAllStandardOutput().split('\n')) {
    // Only the first colon splits the line, so "Version: 1:2.3" gives the value "1:2.3" with its
    // epoch intact.
    const qsizetype colon = line.indexOf(':');
    if (colon < 0) continue;
    const QByteArray name = line.left(colon).trimmed();
    const QString value = QString::fromUtf8(line.mid(colon + 1).trimmed());
    if (name == "Package") fields.name = value;
    if (name == "Version") fields.version = value;
  }
  return fields;
}

void checkFields(const PackageFields& fields, const UpdatePackage& package,
                 const PackageCheck& check) {
  if (fields.name != check.packageName) {
    throw HostError("El archivo descargado no es un paquete de Quelvo. No se instaló nada.");
  }
  // The signature covers the package but not the offer: if 1.5.0 was offered and a correctly
  // signed 1.4.0 arrives, it stops here.
  if (fields.version != package.version) {
    throw HostError("El paquete descargado es la versión " + fields.version.toStdString() +
                    ", no la " + package.version.toStdString() +
                    " que se ofreció. No se instaló nada.");
  }
  // Matching the offer is not enough, since an offer could itself name an old release; this keeps
  // the install from going backwards.
  if (!isNewerVersion(fields.version, check.runningVersion)) {
    throw HostError("La versión " + fields.version.toStdString() +
                    " no es más nueva que la instalada (" + check.runningVersion.toStdString() +
                    "). No se instaló nada.");
  }
}

// dpkg's messages go to standard error: standard output of the privileged half carries only
// the message of a refusal.
void runDpkg(const QString& copy, const QString& dpkg) {
  QProcess process;
  process.setProcessChannelMode(QProcess::ForwardedChannels);
  // Runs in the child between fork and exec, where only async-signal-safe calls such as dup2 are
  // allowed.
  process.setChildProcessModifier([] { ::dup2(STDERR_FILENO, STDOUT_FILENO); });
  const int status = runToEnd(process, dpkg, {QStringLiteral("-i"), copy});
  if (status != 0) {
    throw HostError("No se pudo instalar la actualización (dpkg terminó con el código " +
                    std::to_string(status) + ").");
  }
}

class DebInstaller final : public Installer {
 public:
  explicit DebInstaller(DebInstallerSetup setup) : setup_(std::move(setup)) {}

  QString fileSuffix() const override { return QStringLiteral(".deb"); }

  void install(const UpdatePackage& package) override {
    if (setup_.asRoot) {
      installSignedPackage(package, setup_.check);
    } else {
      installThroughPkexec(package);
    }
  }

 private:
  void installThroughPkexec(const UpdatePackage& package) {
    if (!QFileInfo(setup_.program).isExecutable()) {
      throw HostError("No se pudo instalar la actualización: no encuentro " +
                      setup_.program.toStdString() + ".");
    }
    QProcess process;
    // Standard error passes straight through, while standard output is kept to be read below as
    // the refusal.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The signature is text of several lines, so it travels as base64 to fit in one plain
    // argument.
    const int status = runToEnd(process, setup_.pkexec,
                                {setup_.program, QString::fromLatin1(kInstallUpdateOption),
                                 package.file, QString::fromLatin1(kUpdateSignatureOption),
                                 QString::fromLatin1(package.signature.toBase64()),
                                 QString::fromLatin1(kUpdateVersionOption), package.version});
    if (status == 0) return;
    const QString refusal = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    // The refusal comes before the status codes because it is more precise. Only its last line is
    // shown; trimming first keeps a final newline from making that line empty.
    if (!refusal.isEmpty()) throw HostError(refusal.split(QLatin1Char('\n')).last().toStdString());
    if (status == kPkexecDismissed || status == kPkexecNotAuthorized) {
      throw HostError(
          "No se instaló la actualización: hace falta la clave de un administrador de la "
          "computadora.");
    }
    throw HostError("No se pudo instalar la actualización (terminó con el código " +
                    std::to_string(status) + ").");
  }

  DebInstallerSetup setup_;
};

}  // namespace

void installSignedPackage(const UpdatePackage& package, const PackageCheck& check) {
  // Removed with its contents when this function ends, whether dpkg has finished or a check has
  // thrown.
  QTemporaryDir folder(QDir::temp().filePath(QStringLiteral("quelvo-instalar-XXXXXX")));
  if (!folder.isValid()) {
    throw HostError("No pude crear una carpeta para instalar la actualización.");
  }
  // From here on only the copy is used, so the bytes checked are the bytes installed.
  const QString copy = privateCopy(package.file, folder);
  // Comes before readFields, so dpkg-deb does not parse a package whose signature failed.
  verifySignature(copy, package.signature, check.publicKeyText);
  checkFields(readFields(copy, check.tools.dpkgDeb), package, check);
  runDpkg(copy, check.tools.dpkg);
}

std::unique_ptr<Installer> makeDebInstaller(DebInstallerSetup setup) {
  return std::make_unique<DebInstaller>(std::move(setup));
}

}  // namespace quelvo::host
