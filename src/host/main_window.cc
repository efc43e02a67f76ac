/*
 * Builds the window around one web page: profile first, then the page on it, the bridge, the view
 * and the printer, with loading as the last step so that every hook is in place before the page
 * runs. The two kinds of window share this path and differ in profile storage, title, sound,
 * shortcuts and URL fragment. Page commands go through the bridge to the command table, while a
 * page's start or crash goes to the core's thread, which resets the session. The window is not
 * shown here; that is left to whoever creates it.
 */
#include "host/main_window.h"

#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <iostream>

#include "host/app_identity.h"
#include "host/app_page.h"
#include "host/app_scheme.h"
#include "host/bridge.h"
#include "host/core_thread.h"
#include "host/page_printer.h"

namespace quelvo::host {
namespace {

constexpr QSize kInitialSize(1280, 820);
constexpr QSize kMinimumSize(1024, 640);

void configureProfile(QWebEngineProfile& profile, const QString& dataFolder) {
  const QString storage = QDir(dataFolder).filePath(QString::fromLatin1(kWebStorageFolderName));
  profile.setPersistentStoragePath(storage);
  profile.setCachePath(QDir(storage).filePath(QStringLiteral("cache")));
  // The files come from inside the executable; a disk cache would only duplicate them.
  profile.setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
  // Cookies stay in memory, even though other web storage is written to the folder set above.
  profile.setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
  profile.setSpellCheckEnabled(false);
}

void configureSettings(QWebEngineSettings& settings) {
  settings.setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
  settings.setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
  settings.setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
  settings.setAttribute(QWebEngineSettings::PluginsEnabled, false);
  settings.setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
}

}  // namespace

MainWindow::MainWindow(CoreThread& core, app::CommandTable& table, const QString& dataFolder,
                       const QString& testPrintPdf, Kind kind)
    : core_(core),
      profile_(kind == Kind::kMain
                   ? std::make_unique<QWebEngineProfile>(QString::fromLatin1(kAppIdentifier))
                   : std::make_unique<QWebEngineProfile>()),  // keeps nothing
      schemeHandler_(std::make_unique<AppSchemeHandler>()) {
  const bool callScreen = kind == Kind::kCallScreen;
  setObjectName(callScreen ? QStringLiteral("sala") : QStringLiteral("main"));
  setWindowTitle(callScreen
                     ? QStringLiteral("Sala de espera — %1").arg(QString::fromLatin1(kProductName))
                     : QString::fromLatin1(kProductName));

  // The waiting room's profile is off the record, so it is given no storage path in the data
  // folder.
  if (!callScreen) configureProfile(*profile_, dataFolder);
  profile_->installUrlSchemeHandler(kAppScheme, schemeHandler_.get());

  page_ = std::make_unique<AppPage>(profile_.get());
  configureSettings(*page_->settings());
  // Nobody clicks the waiting room's screen: its chime must sound all the same.
  if (callScreen) {
    page_->settings()->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
  }
  bridge_ = std::make_unique<Bridge>(core_, table, session_);
  installBridge(*page_, *bridge_);
  connect(bridge_.get(), &Bridge::answered, this, &MainWindow::commandAnswered);

  // Connected before the first load, so the initial page also passes through pageGone, as does
  // each reload.
  connect(page_.get(), &QWebEnginePage::loadStarted, this, &MainWindow::pageGone);
  // A dead renderer starts no new load by itself, so the session is ended here instead of staying
  // signed in behind a blank page.
  connect(page_.get(), &QWebEnginePage::renderProcessTerminated, this,
          [this](QWebEnginePage::RenderProcessTerminationStatus, int exitCode) {
            std::cerr << "quelvo: el proceso de la página terminó (código " << exitCode << ")\n";
            pageGone();
          });

  view_ = new QWebEngineView(this);
  view_->setPage(page_.get());
  setCentralWidget(view_);
  printer_ = std::make_unique<PagePrinter>(*view_, testPrintPdf);

  resize(kInitialSize);
  setMinimumSize(kMinimumSize);
  // Must follow resize, because the centring uses the current size.
  placeCentred();

  QUrl entry(QString::fromLatin1(kEntryUrl));
  if (callScreen) {
    entry.setFragment(QStringLiteral("sala"));
    // Escape leaves full screen, F11 goes back to it: a computer may be set up by hand.
    auto* leave = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(leave, &QShortcut::activated, this, &QWidget::showNormal);
    auto* full = new QShortcut(QKeySequence(Qt::Key_F11), this);
    connect(full, &QShortcut::activated, this,
            [this] { isFullScreen() ? showNormal() : showFullScreen(); });
  }
  page_->load(entry);
}

MainWindow::~MainWindow() {
  // Order matters to Qt WebEngine: the view lets go of the page, the page goes before its
  // profile, and the bridge stops answering before either goes.
  bridge_->detach();
  // The printer works on the view, so it goes before the view is deleted.
  printer_.reset();
  // takeCentralWidget hands ownership back to the caller, hence the delete.
  delete takeCentralWidget();
  view_ = nullptr;
  page_.reset();
  bridge_.reset();
  // The scheme handler is still alive here: as a member it is destroyed after this body, so the
  // profile never outlives the handler installed on it.
  profile_.reset();
}

void MainWindow::pageGone() {
  // The session is used on the core's thread, so its reset is posted there, not called directly.
  core_.post([this] { session_.pageReloaded(); });
}

void MainWindow::placeCentred() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  // The available area leaves out taskbars and docks. With 1920x1040 free at the origin, a
  // 1280x820 window lands at x 320, y 110.
  setGeometry(
      QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(), screen->availableGeometry()));
}

}  // namespace quelvo::host
