// quelvo: the desktop program. Usage:
//   quelvo [--data-dir DIR]   opens the window on the data folder (DIR instead of the usual one)
//   quelvo --demo [--data-dir DIR]
//                             opens a demonstration practice, written fresh around today in a
//                             data folder of its own (DIR when given, which must be new, empty
//                             or the demonstration's), with each person's PIN on the sign-in
//                             screen
//   quelvo --server URL [--server-certificate PEM] [--password-file FILE] [--data-dir DIR]
//                             opens the window on the practice's PostgreSQL server at URL
//                             ("postgresql://user@host:port/database") for this run only:
//                             nothing about it is kept. The server is verified against the
//                             certificate in PEM (the server's own, copied from it), or else
//                             against the one it shows now, once a person at the terminal has
//                             compared its fingerprint and accepted it. The password is never
//                             in the URL (one there is refused): it is the first line of FILE,
//                             or else asked on the terminal without echo when there is one, or
//                             else libpq's own (~/.pgpass)
//   quelvo --data-dir DIR --move-to-server URL [--server-certificate PEM] [--password-file FILE]
//                             moves the practice in DIR's local file into the empty server
//                             database at URL (keeping the local file as a copy under copias/,
//                             and the connection in DIR's servidor.json), prints a one-line
//                             summary and exits 0; a refusal prints its reason on standard error
//                             and exits with status 1. No window is opened
//   quelvo --sala [--data-dir DIR | --server URL]
//                             opens only the waiting room's screen, full screen: the patients
//                             called in, as any computer of the practice calls them
//   quelvo --list-commands    prints the command table, one row per line, and exits: the name,
//                             who may call it (anyone, member, admin) and each argument as
//                             name:kind, with "?" after an optional one; the page's command
//                             types are checked against it
//   quelvo --list-commands --json
//                             prints the same table as one JSON object, each argument's and
//                             each result's shape with the named shapes they use: the page's
//                             typed contract is checked against it and written from it
//                             (web/make_contract.mjs; quelvo_contract prints the same)
//   quelvo --install-update FILE --update-signature BASE64 --update-version VERSION
//                             (Linux, as root; the program runs it through pkexec) installs the
//                             update package FILE from a private copy checked against the
//                             built-in key, when it holds VERSION and VERSION is newer than this
//                             program; a refusal prints its message on standard output and
//                             exits with status 1
// For tests only (the update checks stay on with them):
//   --update-manifest URL     reads the release manifest from URL instead of the built-in one
//   --update-test-ca FILE     also trusts the certificate authority in the PEM file FILE
//   --print-to-pdf FILE       the page's print requests write a PDF of the page to FILE
//                             instead of opening the print dialog
// A failure while starting prints "error al iniciar Quelvo: <description>" on standard error
// and exits with status 1; no dialog is shown.
#include <QApplication>
#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <utility>

#include "core/app/command_contract.h"
#include "core/app/commands.h"
#include "core/base/clock.h"
#include "core/db/local_db.h"
#include "core/db/private_files.h"
#include "core/db/server_move.h"
#include "core/db/server_settings.h"
#include "host/app_identity.h"
#include "host/app_scheme.h"
#include "host/data_folder.h"
#include "host/debug_address.h"
#include "host/host.h"
#include "host/qt_translations.h"
#include "host/quit_on_signal.h"
#include "host/start_again.h"
#include "host/terminal_prompt.h"
#include "host/update/build_settings.h"
#ifndef Q_OS_WIN
#include <unistd.h>

#include <QCoreApplication>

#include "core/base/store_error.h"
#include "host/update/package_install.h"
#endif

namespace {

using quelvo::host::Host;

struct Options {
  QString dataFolder;
  QString testManifestUrl;
  QString testCertificateAuthority;
  QString testPrintPdf;
  QString installUpdate;
  QString updateSignature;
  QString updateVersion;
  QString serverUrl;
  QString moveToServerUrl;
  QString passwordFile;
  QString serverCertificate;
  bool listCommands = false;
  bool json = false;  // with listCommands
  bool demo = false;
  bool callScreen = false;
};

int failToStart(const std::string& description) {
  std::cerr << "error al iniciar Quelvo: " << description << std::endl;
  return 1;
}

// Chromium reads its own switches from the same command line, so options this program does not
// know are left alone rather than refused: QCommandLineParser::parse() reports them, and only a
// missing value of one of ours stops the start.
std::optional<Options> parseOptions(int argc, char* argv[], std::string& problem) {
  Options options;
  struct Flag {
    const char* name;
    bool Options::*field;
  };
  const Flag flags[] = {
      {"--list-commands", &Options::listCommands},
      {"--json", &Options::json},
      {"--demo", &Options::demo},
      {"--sala", &Options::callScreen},
  };
  struct Valued {
    const char* name;
    QString Options::*field;
    const char* missing;
  };
  const Valued valued[] = {
      {"--data-dir", &Options::dataFolder, "falta la carpeta después de --data-dir"},
      {"--update-manifest", &Options::testManifestUrl,
       "falta la dirección después de --update-manifest"},
      {"--update-test-ca", &Options::testCertificateAuthority,
       "falta el archivo después de --update-test-ca"},
      {"--print-to-pdf", &Options::testPrintPdf, "falta el archivo después de --print-to-pdf"},
      {"--install-update", &Options::installUpdate, "falta el archivo después de --install-update"},
      {"--update-signature", &Options::updateSignature,
       "falta la firma después de --update-signature"},
      {"--update-version", &Options::updateVersion, "falta la versión después de --update-version"},
      {"--server", &Options::serverUrl, "falta la dirección después de --server"},
      {"--move-to-server", &Options::moveToServerUrl,
       "falta la dirección después de --move-to-server"},
      {"--password-file", &Options::passwordFile, "falta el archivo después de --password-file"},
      {"--server-certificate", &Options::serverCertificate,
       "falta el archivo después de --server-certificate"},
  };
  const auto nameOf = [](const char* option) { return QString::fromLatin1(option + 2); };

  QCommandLineParser parser;
  parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
  for (const Flag& flag : flags) parser.addOption(QCommandLineOption(nameOf(flag.name)));
  for (const Valued& option : valued) {
    parser.addOption(QCommandLineOption(nameOf(option.name), QString(), QStringLiteral("valor")));
  }
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  parser.parse(arguments);

  for (const Flag& flag : flags) options.*flag.field = parser.isSet(nameOf(flag.name));
  for (const auto& [name, field, missing] : valued) {
    // An option given last with nothing after it is not "set" for the parser; one given as
    // "--data-dir=" is set and empty. Both are the same mistake.
    const bool named = arguments.contains(QString::fromLatin1(name));
    const QString value = parser.value(nameOf(name));
    if (parser.isSet(nameOf(name)) ? value.isEmpty() : named) {
      problem = missing;
      return std::nullopt;
    }
    if (!value.isEmpty()) options.*field = value;
  }
  return options;
}

int listCommands(bool json) {
  if (json) {
    std::cout << quelvo::app::printedContract() << '\n';
    return 0;
  }
  quelvo::app::Services services;
  for (const quelvo::app::RowInfo& row : quelvo::app::buildCommandTable(services)->rows()) {
    std::cout << quelvo::app::describeRow(row) << '\n';
  }
  return 0;
}

#ifndef Q_OS_WIN
// The privileged half of an update. Only the built-in key and the system's dpkg are used here,
// whatever else the command line says: this runs as root on a file the user named.
int installUpdate(int argc, char* argv[], const Options& options) {
  if (::geteuid() != 0) {
    std::cout << "Instalar una actualización necesita permisos de administrador." << std::endl;
    return 1;
  }
  QCoreApplication application(argc, argv);
  try {
    quelvo::host::PackageCheck check;
    check.publicKeyText = quelvo::host::builtInUpdatePublicKey();
    check.runningVersion = QString::fromLatin1(quelvo::host::kAppVersion);
    quelvo::host::installSignedPackage(
        {options.installUpdate, QByteArray::fromBase64(options.updateSignature.toLatin1()),
         options.updateVersion},
        check);
  } catch (const quelvo::HostError& e) {
    std::cout << e.what() << std::endl;
    return 1;
  }
  return 0;
}
#endif

// The certificate the server named on the command line is verified against: the one in
// --server-certificate's file, or the one the server shows now, accepted at the terminal by a
// person who compared its fingerprint, and then kept in `pemFile`. Throws HostError.
quelvo::ServerSettings withAcceptedCertificate(quelvo::ServerSettings settings,
                                               const Options& options,
                                               const std::filesystem::path& pemFile) {
  if (!options.serverCertificate.isEmpty()) {
    return quelvo::withCertificateFile(std::move(settings),
                                       options.serverCertificate.toStdU16String());
  }
  if (!quelvo::host::onTerminal()) {
    throw quelvo::HostError(
        "Indicá el certificado del servidor con --server-certificate ARCHIVO (el que se copió del "
        "servidor), o corré Quelvo en una terminal para comparar su huella y aceptarlo.");
  }
  settings = quelvo::withServerCertificate(std::move(settings), "", pemFile);
  std::cerr << "El servidor " << settings.place()
            << " muestra un certificado con esta huella (SHA-256):\n  "
            << settings.certificate.fingerprint
            << "\nComparala con la que te da quien administra el servidor.\n";
  const std::optional<std::string> answer =
      quelvo::host::askOnTerminal("¿Es la misma? Escribí «si» para aceptarla: ", false);
  if (!answer || (*answer != "si" && *answer != "sí" && *answer != "Si" && *answer != "Sí")) {
    std::error_code ec;
    std::filesystem::remove(pemFile, ec);
    throw quelvo::HostError("No se aceptó el certificado del servidor: Quelvo no se conectó.");
  }
  return settings;
}

// The server named by --server or --move-to-server, its certificate accepted (kept in `pemFile`
// when accepted at the terminal), with its password: from --password-file, else asked on the
// terminal, else none (libpq then looks in ~/.pgpass). Throws HostError.
quelvo::ServerSettings serverFromCommandLine(const QString& url, const Options& options,
                                             const std::filesystem::path& pemFile) {
  quelvo::ServerSettings settings =
      withAcceptedCertificate(quelvo::serverSettingsFromUrl(url.toStdString()), options, pemFile);
  if (!options.passwordFile.isEmpty()) {
    settings.password = quelvo::readPasswordFile(options.passwordFile.toStdU16String());
  } else if (std::optional<std::string> typed =
                 quelvo::host::askOnTerminal("Contraseña de «" + settings.user + "» en " +
                                                 settings.place() + " (Enter si no tiene): ",
                                             true)) {
    settings.password = std::move(*typed);
  }
  return settings;
}

// The move of "Pasar los datos de esta computadora al servidor…", without a window.
int moveToServer(int argc, char* argv[], const Options& options) {
  QCoreApplication application(argc, argv);
  try {
    const QString folder = quelvo::host::resolveDataFolder(options.dataFolder);
    std::unique_ptr<quelvo::LocalDb> db = quelvo::LocalDb::open(folder.toStdU16String());
    quelvo::SystemClock clock;
    // Where the data folder keeps the accepted certificate, as the move leaves it.
    const quelvo::ServerSettings settings =
        serverFromCommandLine(options.moveToServerUrl, options,
                              std::filesystem::path(folder.toStdU16String()) /
                                  quelvo::ServerSettings::kCertificateFileName);
    std::cout << quelvo::moveToServer(*db, settings, clock) << std::endl;
  } catch (const std::exception& e) {
    std::cerr << "No se pasaron los datos al servidor: " << e.what() << std::endl;
    return 1;
  }
  return 0;
}

// Without a display Qt would abort with a message of its own; say it in ours instead.
bool hasDisplay() {
#if defined(Q_OS_LINUX) || defined(Q_OS_FREEBSD)
  return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") ||
         !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
#else
  return true;
#endif
}

}  // namespace

int main(int argc, char* argv[]) {
  // The data folder, the database, its copies, exports and the web view's storage all hold the
  // practice's patients: whatever this process creates is readable by its own account only.
  quelvo::restrictNewFiles();
  quelvo::host::keepRemoteDebuggingOnLoopback();
  std::string problem;
  const std::optional<Options> options = parseOptions(argc, argv, problem);
  if (!options) return failToStart(problem);
  try {
    if (options->listCommands) return listCommands(options->json);
  } catch (const std::exception& e) {
    return failToStart(e.what());
  }
#ifndef Q_OS_WIN
  if (!options->installUpdate.isEmpty()) return installUpdate(argc, argv, *options);
#endif
  if (!options->moveToServerUrl.isEmpty()) return moveToServer(argc, argv, *options);
  if (!hasDisplay()) return failToStart("no hay una pantalla donde abrir la ventana");
  std::optional<quelvo::ServerSettings> serverForThisRun;
  if (!options->serverUrl.isEmpty()) {
    try {
      // Accepted for this run only, beside the settings of the data folder.
      const std::filesystem::path pemFile =
          std::filesystem::path(
              quelvo::host::resolveDataFolder(options->dataFolder).toStdU16String()) /
          "servidor-de-esta-vez.pem";
      serverForThisRun = serverFromCommandLine(options->serverUrl, *options, pemFile);
    } catch (const std::exception& e) {
      return failToStart(e.what());
    }
  }

  quelvo::host::registerAppScheme();
  // The web view takes its language from the default locale: date fields then read day first
  // ("13/12/2026") and built-in texts are Spanish, whatever the computer's own language.
  QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Argentina));
  QApplication::setApplicationName(QString::fromLatin1(quelvo::host::kProductName));
  QApplication::setApplicationVersion(QString::fromLatin1(quelvo::host::kAppVersion));
  QApplication::setDesktopFileName(QString::fromLatin1(quelvo::host::kAppIdentifier));
  QApplication application(argc, argv);
  if (!quelvo::host::installQtSpanish(application)) {
    std::cerr << "quelvo: no encontré las traducciones de Qt (qtbase_es); los diálogos de "
                 "archivos quedan en inglés\n";
  }
  quelvo::host::quitOnTerminationSignals();

  // Taken now: after an update has replaced the executable, the running one's path may no
  // longer be readable from the system.
  const QString programPath = QApplication::applicationFilePath();
  bool relaunch = false;
  int status = 0;
  try {
    Host host(
        options->dataFolder,
        quelvo::host::updateSettings(options->testManifestUrl, options->testCertificateAuthority),
        options->demo, options->testPrintPdf, std::move(serverForThisRun), options->callScreen);
    host.start();
    status = QApplication::exec();
    relaunch = host.relaunchRequested();
  } catch (const std::exception& e) {
    return failToStart(e.what());
  }
  if (relaunch) {
    QStringList command = QApplication::arguments();
    command.first() = programPath;
    if (!quelvo::host::startAgain(command)) std::cerr << "quelvo: no pude volver a abrirme\n";
  }
  return status;
}
