// Host: the running program — its services, command table, database and window — built in the
// start-up order: first the application (services, platform, command table), then the data
// folder and the window, whose page starts loading, then "quelvo.db" and the daily copy, which
// is written in the background. All of it is done before the event loop answers the page's
// first command. From then on the core (the command table, the store, the databases) lives on a
// thread of its own (CoreThread), so the window never waits for it. With the practice on a
// server (servidor.json, or --server), the store reads and commits there, a timer on the core's
// thread connects without waiting, follows the other computers' commits and listens for a silent
// link, and the day's copy is of the server's documents, written by the first computer of the
// day on a thread of its own; nothing waits for the server to start. Every failure is thrown;
// nothing is shown, and the window appears only once everything is in place. Made and destroyed
// on the main thread.
#ifndef QUELVO_HOST_HOST_H_
#define QUELVO_HOST_HOST_H_

#include <QString>
#include <QTimer>
#include <memory>
#include <optional>
#include <thread>

#include "core/app/command_table.h"
#include "core/app/services.h"
#include "core/base/clock.h"
#include "core/db/local_db.h"
#include "core/db/server_backend.h"
#include "core/db/server_settings.h"
#include "host/core_thread.h"
#include "host/idle_sign_out.h"
#include "host/idle_work.h"
#include "host/qt_platform.h"
#include "host/window_thread_platform.h"

namespace quelvo::host {

class MainWindow;

class Host {
 public:
  // Builds the application. `dataFolderOverride` is --data-dir (empty when not given); `demo`
  // opens the demonstration practice (--demo) in its own folder instead of the practice's data;
  // `testPrintPdf` is --print-to-pdf (empty when not given); `serverForThisRun` is --server
  // with its password (nothing when not given: the data folder's servidor.json, if any, names
  // the server).
  // `callScreenOnly` (--sala) makes the one window the waiting room's screen.
  Host(const QString& dataFolderOverride, UpdateSettings updateSettings, bool demo = false,
       QString testPrintPdf = {}, std::optional<ServerSettings> serverForThisRun = {},
       bool callScreenOnly = false);
  ~Host();
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  // Creates the data folder and the window, opens the database and shows the window.
  void start();

  bool relaunchRequested() const { return platform_.relaunchRequested(); }

 private:
  void openDatabase();
  // Shows the waiting room's screen in a second window, full screen on another screen when the
  // computer has one; brings it to the front when it is there already.
  void openCallScreen();
  // Opens the practice's server when one is named; answers whether one was.
  bool openServer();

  bool demo_;
  bool callScreenOnly_;
  QString dataFolder_;
  QString testPrintPdf_;
  std::optional<ServerSettings> serverForThisRun_;
  SystemClock clock_;
  QtPlatform platform_;
  // What the core calls: each call handed to the window's thread.
  WindowThreadPlatform corePlatform_{platform_};
  std::unique_ptr<LocalDb> db_;
  std::unique_ptr<ServerBackend> server_;
  std::jthread dailyServerCopy_;  // the day's copy of the server's documents
  app::Services services_;
  std::unique_ptr<app::CommandTable> table_;
  // After everything its work uses; stopped first when the program ends.
  CoreThread core_;
  // On the core's thread: the background work, signing out sessions left unused, and following
  // the practice's server while there is one.
  std::unique_ptr<IdleWork> idleWork_;
  std::unique_ptr<IdleSignOut> idleSignOut_;
  std::unique_ptr<QTimer> serverTimer_;
  std::unique_ptr<InputWatch> inputWatch_;
  std::unique_ptr<MainWindow> window_;      // last: it goes first, while the table still exists
  std::unique_ptr<MainWindow> callWindow_;  // the second window, once opened
};

}  // namespace quelvo::host

#endif  // QUELVO_HOST_HOST_H_
