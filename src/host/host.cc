#include "host/host.h"

#include <QApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QScreen>
#include <chrono>
#include <optional>
#include <utility>

#include "core/app/background_work.h"
#include "core/app/commands.h"
#include "core/db/backups.h"
#include "core/db/server_copies.h"
#include "core/db/server_settings.h"
#include "core/demo/demo_folder.h"
#include "core/demo/demo_practice.h"
#include "core/store/store.h"
#include "host/data_folder.h"
#include "host/main_window.h"

namespace quelvo::host {
namespace {

// Long enough for the window, the page and the sign-in screen to come up first.
constexpr std::chrono::milliseconds kDailyCopyDelay{3000};
// Often enough that another computer's commit shows within a fraction of a second, and a
// silent link is noticed within seconds.
constexpr std::chrono::milliseconds kServerTick{100};

}  // namespace

Host::Host(const QString& dataFolderOverride, UpdateSettings updateSettings, bool demo,
           QString testPrintPdf, std::optional<ServerSettings> serverForThisRun,
           bool callScreenOnly)
    : demo_(demo),
      callScreenOnly_(callScreenOnly),
      dataFolder_(resolveDataFolder(dataFolderOverride, demo)),
      testPrintPdf_(std::move(testPrintPdf)),
      serverForThisRun_(std::move(serverForThisRun)),
      platform_(std::move(updateSettings)) {
  services_.clock = &clock_;
  services_.platform = &corePlatform_;
  table_ = app::buildCommandTable(services_);
}

Host::~Host() {
  // The core's thread ends first, once the work under way is done (a platform call it waits for
  // gives up): nothing then touches the table, the store or the page's session while the window
  // goes.
  corePlatform_.closing();
  inputWatch_.reset();
  core_.runAndWait([this] {
    serverTimer_.reset();
    idleSignOut_.reset();
    idleWork_.reset();
    for (MainWindow* window : {window_.get(), callWindow_.get()}) {
      if (window == nullptr) continue;
      identity::PageSession& page = window->session();
      services_.pages.erase(&page);
      page.push = nullptr;
      page.endWatches();
    }
    services_.store.reset();
  });
  core_.stop();
  callWindow_.reset();
  // The window goes next; a daily copy still being written is then finished, so closing the
  // program right after opening it does not cost the day its copy.
  window_.reset();
  if (db_) db_->waitForDailyCopy();
  dailyServerCopy_ = {};  // cancelled before its delay, or waited for
}

void Host::start() {
  // The folder comes first because the window's web profile keeps its storage in it.
  createDataFolder(dataFolder_);
  if (demo_) demo::prepareDemoFolder(dataFolder_.toStdU16String());
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/web/icon.svg")));
  window_ = std::make_unique<MainWindow>(
      core_, *table_, dataFolder_, testPrintPdf_,
      callScreenOnly_ ? MainWindow::Kind::kCallScreen : MainWindow::Kind::kMain);
  platform_.setDialogParent(window_.get());
  // Asked for on the core's thread; the window is made on the window's.
  if (!callScreenOnly_) {
    services_.openCallScreen = [this] {
      QMetaObject::invokeMethod(
          window_.get(), [this] { openCallScreen(); }, Qt::QueuedConnection);
    };
  }
  openDatabase();
  // From here on the core's objects belong to its thread.
  core_.runAndWait([this] {
    services_.pages.insert(&window_->session());
    idleWork_ = std::make_unique<IdleWork>(services_);
    idleSignOut_ = std::make_unique<IdleSignOut>(services_);
    idleSignOut_->start();
    if (services_.server != nullptr) {
      serverTimer_ = std::make_unique<QTimer>();
      QObject::connect(serverTimer_.get(), &QTimer::timeout,
                       [this] { app::followServer(services_); });
      serverTimer_->start(kServerTick);
    }
  });
  QObject::connect(window_.get(), &MainWindow::commandAnswered, idleWork_.get(), &IdleWork::nudge,
                   Qt::QueuedConnection);
  inputWatch_ = std::make_unique<InputWatch>(core_, [this](bool wheel) {
    idleWork_->nudge();
    if (!wheel) idleSignOut_->noteUse();
  });
  if (callScreenOnly_) {
    window_->showFullScreen();
  } else {
    window_->show();
  }
  window_->activateWindow();
}

void Host::openCallScreen() {
  if (!callWindow_) {
    callWindow_ = std::make_unique<MainWindow>(core_, *table_, dataFolder_, QString(),
                                               MainWindow::Kind::kCallScreen);
    // Closing the main window ends the program even with this one open.
    callWindow_->setAttribute(Qt::WA_QuitOnClose, false);
    identity::PageSession* page = &callWindow_->session();
    core_.post([this, page] { services_.pages.insert(page); });
    QObject::connect(callWindow_.get(), &MainWindow::commandAnswered, idleWork_.get(),
                     &IdleWork::nudge, Qt::QueuedConnection);
    // On a second screen (the one the waiting room sees) when there is one.
    const QScreen* mainScreen = window_ ? window_->screen() : QGuiApplication::primaryScreen();
    for (QScreen* screen : QGuiApplication::screens()) {
      if (screen != mainScreen) {
        callWindow_->setGeometry(screen->geometry());
        break;
      }
    }
  }
  callWindow_->showFullScreen();
  callWindow_->raise();
  callWindow_->activateWindow();
}

bool Host::openServer() {
  std::optional<ServerSettings> settings;
  if (serverForThisRun_) {
    settings = serverForThisRun_;
    services_.serverForThisRunOnly = true;
  } else {
    settings = readServerSettings(db_->dataDir());
  }
  if (!settings) return false;
  if (!settings->accepted()) {
    // Kept by an earlier version, which verified nothing: the page asks to accept the server's
    // certificate first, and nothing is sent to the server until then.
    services_.db = db_.get();
    services_.serverToAccept = std::move(*settings);
    return true;
  }
  // Not reachable now is no reason not to start, nor to wait: the core's timer connects, and
  // the page's boot waits a moment for it.
  server_ = std::make_unique<ServerBackend>(
      settings->params(), ServerConnecting{.atOnce = false, .wait = std::chrono::milliseconds(0)});
  services_.db = db_.get();
  services_.server = server_.get();
  services_.storeBackend = server_.get();
  // The day's copy, once start-up has settled, on its own thread and connection so the window
  // never waits for it; only the first computer of the day writes it.
  dailyServerCopy_ =
      startServerDailyBackup(settings->params(), db_->backupsDir(), clock_, kDailyCopyDelay);
  return true;
}

void Host::openDatabase() {
  db_ = LocalDb::open(dataFolder_.toStdU16String());
  if (!demo_ && openServer()) return;
  if (demo_) {
    // Written fresh around today each time; a demonstration needs no copies.
    services_.demoPins = demo::writeDemoPractice(*db_, clock_.nowMillis()).pins;
    services_.demo = true;
    services_.db = db_.get();
    return;
  }
  // Its outcome is not the start-up's concern, and the window does not wait for it: the copy is
  // written in the background once start-up has settled.
  startDailyBackup(*db_, clock_, DailyCopyOptions{kDailyCopyDelay, nullptr});
  services_.db = db_.get();
}

}  // namespace quelvo::host
