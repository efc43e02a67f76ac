#include "host/update/package_install.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <vector>

#include "core/base/host_error.h"
#include "update_test_support.h"

namespace quelvo::host {
namespace {

using quelvo::testing::MinisignKeyPair;
using quelvo::testing::runTool;

// A failed ASSERT returns from this helper only, not from its caller. When the caller is a
// fixture's constructor, googletest sees the fatal failure and skips the test body; inside a test,
// the body goes on with a missing or partial file.
void writeFile(const QString& path, const QByteArray& content,
               QFileDevice::Permissions permissions = QFileDevice::ReadOwner |
                                                      QFileDevice::WriteOwner) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  ASSERT_EQ(file.write(content), content.size());
  file.close();
  ASSERT_TRUE(file.setPermissions(permissions));
}

// A file that cannot be opened and an empty one both give an empty array. Where that difference
// matters, as in dpkgRan(), the tests ask whether the file exists instead.
QByteArray readFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The scripts start with "#!/bin/sh" and are run by path, so they need the owner's execute bit,
// which writeFile leaves out by default.
constexpr QFileDevice::Permissions kExecutable =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

// Turns the outcome into text, so one comparison covers both the message and the lack of a
// failure: an action that throws nothing gives "(no falló)", which equals no expected message. An
// exception that is not a HostError passes through and fails the test.
std::string hostErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const HostError& e) {
    return e.what();
  }
  return "(no falló)";
}

// Real Debian packages built by dpkg-deb, a stand-in dpkg that records what it was asked to
// install (and a copy of that file, with the mode of its folder), and a stand-in pkexec that
// runs the given program as the same user.
class PackageInstallTest : public ::testing::Test {
 protected:
  // PkexecInstallTest inherits these two functions, so googletest runs them once for each of the
  // two suites. Each suite therefore gets its own pair through the same static pointer, which is
  // valid only between these calls.
  static void SetUpTestSuite() { key_ = new MinisignKeyPair(); }
  static void TearDownTestSuite() { delete key_; }

  // The script takes "$2" as the package, so it relies on being called as `dpkg -i FILE`. It
  // writes its records before it exits, which leaves them there for a failing run too. DPKG_STATUS
  // sets the exit code, and unset or empty it means 0.
  PackageInstallTest() {
    writeFile(dpkg(),
              "#!/bin/sh\n"
              "echo \"$@\" > " +
                  path("dpkg-args") +
                  "\n"
                  "cp \"$2\" " +
                  path("dpkg-got") +
                  "\n"
                  "stat -c %a \"$(dirname \"$2\")\" > " +
                  path("dpkg-folder-mode") +
                  "\n"
                  "echo 'dpkg dice algo' \n"
                  "exit ${DPKG_STATUS:-0}\n",
              kExecutable);
  }

  QString path(const QString& name) const { return folder_.filePath(name); }
  // Gives bytes instead of a QString, so a path can be joined with the literals of a script and
  // handed to writeFile as a QByteArray.
  QByteArray path(const char* name) const {
    return folder_.filePath(QString::fromLatin1(name)).toUtf8();
  }
  QString dpkg() const { return path(QStringLiteral("dpkg")); }

  // A package named `name` of `version`, built by dpkg-deb.
  QString package(const QString& name, const QString& version) {
    // Name and version are both part of the folder, for example "raiz-quelvo1.0.2", so several
    // packages built in one test never share a tree.
    const QString root = path(QStringLiteral("raiz-") + name + version);
    // EXPECT is used because googletest's ASSERT macros need a void function, and this one returns
    // the path.
    EXPECT_TRUE(QDir().mkpath(root + QStringLiteral("/DEBIAN")));
    EXPECT_TRUE(QDir().mkpath(root + QStringLiteral("/usr/share/doc/") + name));
    writeFile(root + QStringLiteral("/DEBIAN/control"),
              "Package: " + name.toUtf8() + "\nVersion: " + version.toUtf8() +
                  "\nArchitecture: all\nMaintainer: Quelvo <soporte@quelvo.com.ar>\n"
                  "Description: paquete de prueba\n");
    writeFile(root + QStringLiteral("/usr/share/doc/") + name + QStringLiteral("/leeme"),
              "versión " + version.toUtf8() + "\n");
    const QString deb = path(name + QLatin1Char('_') + version + QStringLiteral(".deb"));
    // With --root-owner-group the packed files belong to root without the test having to run as
    // root.
    runTool(QStringLiteral("/usr/bin/dpkg-deb"),
            {QStringLiteral("--root-owner-group"), QStringLiteral("--build"), root, deb});
    return deb;
  }

  // The running version is fixed at 1.0.1, which makes 1.0.0 older, 1.0.1 the same and 1.0.2 newer
  // in all the tests below.
  PackageCheck check() const {
    PackageCheck check;
    check.publicKeyText = key_->publicKeyText();
    check.runningVersion = QStringLiteral("1.0.1");
    check.tools.dpkg = dpkg();
    return check;
  }

  bool dpkgRan() const { return QFile::exists(path(QStringLiteral("dpkg-args"))); }

  static MinisignKeyPair* key_;
  QTemporaryDir folder_;
};

MinisignKeyPair* PackageInstallTest::key_ = nullptr;

TEST_F(PackageInstallTest, InstallsAPrivateCopyOfTheSignedPackageOfTheOfferedVersion) {
  const QString deb = package(QStringLiteral("quelvo"), QStringLiteral("1.0.2"));
  const QByteArray bytes = readFile(deb);
  installSignedPackage({deb, key_->sign(bytes), QStringLiteral("1.0.2")}, check());

  const QStringList args =
      QString::fromUtf8(readFile(path(QStringLiteral("dpkg-args")))).trimmed().split(u' ');
  ASSERT_EQ(args.size(), 2);
  EXPECT_EQ(args[0], QStringLiteral("-i"));
  // dpkg got a copy in a folder of its own that only this user can open, not the file named.
  EXPECT_NE(QFileInfo(args[1]).absolutePath(), QFileInfo(deb).absolutePath());
  // The mode was recorded while the copy still existed, as the folder cannot be looked at after
  // the install.
  EXPECT_EQ(readFile(path(QStringLiteral("dpkg-folder-mode"))).trimmed(), "700");
  EXPECT_EQ(readFile(path(QStringLiteral("dpkg-got"))), bytes);
  EXPECT_FALSE(QFile::exists(args[1])) << "the copy is removed afterwards";
}

TEST_F(PackageInstallTest, RefusesWhatIsNotTheSignedPackageOfTheOfferedNewerVersion) {
  const QString older = package(QStringLiteral("quelvo"), QStringLiteral("1.0.0"));
  const QString same = package(QStringLiteral("quelvo"), QStringLiteral("1.0.1"));
  const QString newer = package(QStringLiteral("quelvo"), QStringLiteral("1.0.2"));
  const QString other = package(QStringLiteral("otro"), QStringLiteral("1.0.2"));
  const QString notAPackage = path(QStringLiteral("no-es.deb"));
  writeFile(notAPackage, "esto no es un paquete\n");
  const QByteArray newerBytes = readFile(newer);
  // Signs what the file holds at the moment of the call, so a row's signature matches its file
  // unless the row signs other bytes on purpose.
  auto signedBy = [](const MinisignKeyPair& key, const QString& file) {
    return key.sign(readFile(file));
  };

  struct Case {
    const char* what;
    QString file;
    QByteArray signature;
    QString offered;
    std::string message;
  };
  // The expected messages also fix the order of the checks. In the swapped row the file is version
  // 1.0.0 and the signature is for the bytes of 1.0.2: the version is wrong too, yet the signature
  // is what gets reported, so it is judged first.
  const std::vector<Case> cases = {
      {"an older signed package offered as newer", older, signedBy(*key_, older),
       QStringLiteral("1.0.2"),
       "El paquete descargado es la versión 1.0.0, no la 1.0.2 que se ofreció. No se instaló "
       "nada."},
      {"the running version", same, signedBy(*key_, same), QStringLiteral("1.0.1"),
       "La versión 1.0.1 no es más nueva que la instalada (1.0.1). No se instaló nada."},
      {"an older version offered as itself", older, signedBy(*key_, older), QStringLiteral("1.0.0"),
       "La versión 1.0.0 no es más nueva que la instalada (1.0.1). No se instaló nada."},
      {"another program's package", other, signedBy(*key_, other), QStringLiteral("1.0.2"),
       "El archivo descargado no es un paquete de Quelvo. No se instaló nada."},
      {"signed, but not a package", notAPackage, signedBy(*key_, notAPackage),
       QStringLiteral("1.0.2"),
       "El archivo descargado no es un paquete que se pueda instalar. No se instaló nada."},
      // What the unprivileged side checked was swapped before the privileged side copied it.
      {"swapped after the first check", older, key_->sign(newerBytes), QStringLiteral("1.0.2"),
       "La firma de la actualización no coincide con el paquete. No se instaló nada."},
      {"another key", newer, signedBy(MinisignKeyPair(), newer), QStringLiteral("1.0.2"),
       "La actualización no está firmada con la clave de Quelvo. No se instaló nada."},
      {"a missing file", path(QStringLiteral("no-existe.deb")), key_->sign(newerBytes),
       QStringLiteral("1.0.2"), "No encuentro el paquete de la actualización. No se instaló nada."},
      {"a folder", folder_.path(), key_->sign(newerBytes), QStringLiteral("1.0.2"),
       "No encuentro el paquete de la actualización. No se instaló nada."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(hostErrorOf([&] {
                installSignedPackage({c.file, c.signature, c.offered}, check());
              }),
              c.message)
        << c.what;
  }
  // Nothing deletes the record of a call, so this one check after the loop covers every row.
  EXPECT_FALSE(dpkgRan());
}

TEST_F(PackageInstallTest, AFailingDpkgIsAFailedInstall) {
  const QString deb = package(QStringLiteral("quelvo"), QStringLiteral("1.0.2"));
  qputenv("DPKG_STATUS", "3");
  const std::string message = hostErrorOf([&] {
    installSignedPackage({deb, key_->sign(readFile(deb)), QStringLiteral("1.0.2")}, check());
  });
  qunsetenv("DPKG_STATUS");
  EXPECT_EQ(message, "No se pudo instalar la actualización (dpkg terminó con el código 3).");
  // Shows that the failure came from dpkg itself and not from a refusal before it.
  EXPECT_TRUE(dpkgRan());
}

// Without root the package goes through `pkexec PROGRAM --install-update …`; here pkexec is a
// stand-in that runs PROGRAM as the same user, and PROGRAM one that records its arguments and
// answers as the privileged half would.
class PkexecInstallTest : public PackageInstallTest {
 protected:
  PkexecInstallTest() {
    writeFile(path(QStringLiteral("pkexec")),
              "#!/bin/sh\n"
              "[ -n \"$PKEXEC_STATUS\" ] && exit \"$PKEXEC_STATUS\"\n"
              "exec \"$@\"\n",
              kExecutable);
    writeFile(program(),
              "#!/bin/sh\n"
              "printf '%s\\n' \"$@\" > " +
                  path("program-args") +
                  "\n"
                  "echo 'dpkg: mensajes' >&2\n"
                  "[ -n \"$REFUSAL\" ] && { echo \"$REFUSAL\"; exit 1; }\n"
                  "exit 0\n",
              kExecutable);
  }

  QString program() const { return path(QStringLiteral("quelvo")); }

  std::unique_ptr<Installer> installer(const QString& programPath = {}) {
    DebInstallerSetup setup;
    setup.check = check();
    setup.asRoot = false;
    setup.pkexec = path(QStringLiteral("pkexec"));
    setup.program = programPath.isEmpty() ? program() : programPath;
    return makeDebInstaller(setup);
  }
};

TEST_F(PkexecInstallTest, RunsThePrivilegedHalfWithTheFileItsSignatureAndTheOfferedVersion) {
  // No package file is created here: this half passes the path on and does not need the file to
  // exist.
  const QByteArray signature = key_->sign("paquete");
  installer()->install(
      {path(QStringLiteral("quelvo-1.0.2.deb")), signature, QStringLiteral("1.0.2")});
  // The program prints a line break after each argument, so splitting six arguments gives seven
  // pieces, the last one empty. The signature travels as base64, which keeps its several lines in
  // one argument.
  EXPECT_EQ(
      QString::fromUtf8(readFile(path(QStringLiteral("program-args")))).split(u'\n'),
      (QStringList{
          QString::fromLatin1(kInstallUpdateOption), path(QStringLiteral("quelvo-1.0.2.deb")),
          QString::fromLatin1(kUpdateSignatureOption), QString::fromLatin1(signature.toBase64()),
          QString::fromLatin1(kUpdateVersionOption), QStringLiteral("1.0.2"), QString()}));
  EXPECT_FALSE(dpkgRan()) << "only the privileged half installs";
}

TEST_F(PkexecInstallTest, ItsRefusalsReachTheUserAsMessages) {
  const UpdatePackage package{path(QStringLiteral("q.deb")), "firma", QStringLiteral("1.0.2")};
  struct Case {
    const char* what;
    const char* variable;
    QByteArray value;
    std::string message;
  };
  // Exit code 1 with text on standard output gives that text unchanged; 126 and 127 come from
  // pkexec itself and share one message; 4 is neither, so the message quotes the code.
  const std::vector<Case> cases = {
      {"the privileged half refused", "REFUSAL",
       "El paquete descargado es la versión 1.0.0, no la 1.0.2 que se ofreció. No se instaló "
       "nada.",
       "El paquete descargado es la versión 1.0.0, no la 1.0.2 que se ofreció. No se instaló "
       "nada."},
      {"password dialog dismissed", "PKEXEC_STATUS", "126",
       "No se instaló la actualización: hace falta la clave de un administrador de la "
       "computadora."},
      {"not allowed", "PKEXEC_STATUS", "127",
       "No se instaló la actualización: hace falta la clave de un administrador de la "
       "computadora."},
      {"something else", "PKEXEC_STATUS", "4",
       "No se pudo instalar la actualización (terminó con el código 4)."},
  };
  for (const Case& c : cases) {
    qputenv(c.variable, c.value);
    EXPECT_EQ(hostErrorOf([&] { installer()->install(package); }), c.message) << c.what;
    qunsetenv(c.variable);
  }
  EXPECT_EQ(hostErrorOf([&] { installer(path(QStringLiteral("no-existe")))->install(package); }),
            "No se pudo instalar la actualización: no encuentro " +
                path(QStringLiteral("no-existe")).toStdString() + ".");
}

}  // namespace
}  // namespace quelvo::host
