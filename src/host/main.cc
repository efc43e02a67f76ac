// quelvo: the desktop program. Usage:
//   quelvo [--data-dir DIR]   opens the window on the data folder (DIR instead of the usual one)
//   quelvo --list-commands    prints the command table, one row per line, and exits: the name,
//                             who may call it (anyone, member, admin) and each argument as
//                             name:kind, with "?" after an optional one; the page's command
//                             types are checked against it
// A failure while starting prints "error al iniciar Quelvo: <description>" on standard error
// and exits with status 1; no dialog is shown.
#include <QApplication>
#include <QString>
#include <QStringList>
#include <cstring>
#include <exception>
#include <iostream>
#include <optional>

#include "core/app/commands.h"
#include "host/app_identity.h"
#include "host/app_scheme.h"
#include "host/host.h"
#include "host/quit_on_signal.h"
#include "host/start_again.h"

namespace {

using quelvo::host::Host;

struct Options {
  QString dataFolder;
  bool listCommands = false;
};

int failToStart(const std::string& description) {
  std::cerr << "error al iniciar Quelvo: " << description << std::endl;
  return 1;
}

// Chromium reads its own switches from the same command line, so options this program does not
// know are left alone rather than refused.
std::optional<Options> parseOptions(int argc, char* argv[], std::string& problem) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const char* argument = argv[i];
    if (std::strcmp(argument, "--list-commands") == 0) {
      options.listCommands = true;
    } else if (std::strcmp(argument, "--data-dir") == 0) {
      if (i + 1 >= argc || argv[i + 1][0] == '\0') {
        problem = "falta la carpeta después de --data-dir";
        return std::nullopt;
      }
      options.dataFolder = QString::fromLocal8Bit(argv[++i]);
    } else if (std::strncmp(argument, "--data-dir=", 11) == 0) {
      options.dataFolder = QString::fromLocal8Bit(argument + 11);
      if (options.dataFolder.isEmpty()) {
        problem = "falta la carpeta después de --data-dir";
        return std::nullopt;
      }
    }
  }
  return options;
}

int listCommands() {
  quelvo::app::Services services;
  for (const quelvo::app::RowInfo& row : quelvo::app::buildCommandTable(services)->rows()) {
    std::cout << quelvo::app::describeRow(row) << '\n';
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
  std::string problem;
  const std::optional<Options> options = parseOptions(argc, argv, problem);
  if (!options) return failToStart(problem);
  try {
    if (options->listCommands) return listCommands();
  } catch (const std::exception& e) {
    return failToStart(e.what());
  }
  if (!hasDisplay()) return failToStart("no hay una pantalla donde abrir la ventana");

  quelvo::host::registerAppScheme();
  QApplication::setApplicationName(QString::fromLatin1(quelvo::host::kProductName));
  QApplication::setApplicationVersion(QString::fromLatin1(quelvo::host::kAppVersion));
  QApplication::setDesktopFileName(QString::fromLatin1(quelvo::host::kAppIdentifier));
  QApplication application(argc, argv);
  quelvo::host::quitOnTerminationSignals();

  bool relaunch = false;
  int status = 0;
  try {
    Host host(options->dataFolder);
    host.start();
    status = QApplication::exec();
    relaunch = host.relaunchRequested();
  } catch (const std::exception& e) {
    return failToStart(e.what());
  }
  if (relaunch) {
    QStringList command = QApplication::arguments();
    command.first() = QApplication::applicationFilePath();
    if (!quelvo::host::startAgain(command)) std::cerr << "quelvo: no pude volver a abrirme\n";
  }
  return status;
}
