// Host: the running program — its services, command table, database and window — built in the
// start-up order: first the application (services, platform, command table), then the data
// folder and the window, whose page starts loading, then "quelvo.db" and the daily copy, which
// is written in the background. All of it is done before the event loop answers the page's
// first command. With the practice on a server (servidor.json, or --server), the store reads and
// commits there, a timer follows the other computers' commits, and the day's copy is of the
// server's documents, written by the first computer of the day on a thread of its own. Every
// failure is thrown; nothing is shown, and the window appears only once everything is in place.
// Main thread only.
#ifndef QUELVO_HOST_HOST_H_
#define QUELVO_HOST_HOST_H_

#include <QString>
#include <QTimer>
#include <memory>
#include <thread>

#include "core/app/command_table.h"
#include "core/app/services.h"
#include "core/db/local_db.h"
#include "core/db/server_backend.h"
#include "core/store/clock.h"
#include "host/idle_sign_out.h"
#include "host/idle_work.h"
#include "host/qt_platform.h"

namespace quelvo::host {

class MainWindow;

class Host {
 public:
  // Builds the application. `dataFolderOverride` is --data-dir (empty when not given); `demo`
  // opens the demonstration practice (--demo) in its own folder instead of the practice's data;
  // `testPrintPdf` is --print-to-pdf (empty when not given); `serverUrl` is --server (empty
  // when not given: the data folder's servidor.json, if any, names the server).
  Host(QString dataFolderOverride, UpdateSettings updateSettings, bool demo = false,
       QString testPrintPdf = {}, QString serverUrl = {});
  ~Host();
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  // Creates the data folder and the window, opens the database and shows the window.
  void start();

  bool relaunchRequested() const { return platform_.relaunchRequested(); }

 private:
  void openDatabase();
  // Opens the practice's server when one is named; answers whether one was.
  bool openServer();

  bool demo_;
  QString dataFolder_;
  QString testPrintPdf_;
  QString serverUrl_;
  SystemClock clock_;
  QtPlatform platform_;
  std::unique_ptr<LocalDb> db_;
  std::unique_ptr<ServerBackend> server_;
  // Follows the practice's server (core/app/background_work.h) while there is one.
  QTimer serverTimer_;
  std::jthread dailyServerCopy_;  // the day's copy of the server's documents
  app::Services services_;
  std::unique_ptr<app::CommandTable> table_;
  IdleWork idleWork_{services_};
  IdleSignOut idleSignOut_{services_};
  std::unique_ptr<MainWindow> window_;  // last: it goes first, while the table still exists
};

}  // namespace quelvo::host

#endif  // QUELVO_HOST_HOST_H_
