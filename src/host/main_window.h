// MainWindow: the program's window, "main". It holds one web view showing the embedded
// interface, the persistent web profile whose storage lives in the data folder, and the page's
// bridge to the command table, and the printer that answers the page's print requests. The
// page's session lives as long as the window (the core's thread uses it); every new page load
// ends the previous page's subscriptions and sign-in there. The same window shows the waiting
// room's screen ("sala": the page at "#sala", full screen, its chime allowed without a click, on a
// profile that keeps nothing), as the program's one window (quelvo --sala) or as a second one
// beside "main". Main thread only.
#ifndef QUELVO_HOST_MAIN_WINDOW_H_
#define QUELVO_HOST_MAIN_WINDOW_H_

#include <QMainWindow>
#include <QString>
#include <memory>

#include "core/app/command_table.h"
#include "core/identity/page_session.h"

class QWebEngineProfile;
class QWebEngineView;

namespace quelvo::host {

class AppPage;
class AppSchemeHandler;
class Bridge;
class CoreThread;
class PagePrinter;

class MainWindow final : public QMainWindow {
  Q_OBJECT

 public:
  // Starts loading the entry page; the page's commands are answered only once the event loop
  // runs. `table` must outlive the window. A non-empty `testPrintPdf` sends the page's prints
  // to that PDF file instead of the print dialog (for tests).
  enum class Kind { kMain, kCallScreen };

  MainWindow(CoreThread& core, app::CommandTable& table, const QString& dataFolder,
             const QString& testPrintPdf, Kind kind = Kind::kMain);
  ~MainWindow() override;

  // The page shown in this window, for as long as the window lives.
  identity::PageSession& session() { return session_; }

 signals:
  // The page's bridge has answered a command.
  void commandAnswered();

 private:
  void placeCentred();
  // A new page replaces the old one: its subscriptions end and nobody is signed in on it.
  void pageGone();

  CoreThread& core_;
  identity::PageSession session_;
  std::unique_ptr<QWebEngineProfile> profile_;
  std::unique_ptr<AppSchemeHandler> schemeHandler_;
  std::unique_ptr<AppPage> page_;
  std::unique_ptr<Bridge> bridge_;
  QWebEngineView* view_ = nullptr;  // owned by the window
  std::unique_ptr<PagePrinter> printer_;
};

}  // namespace quelvo::host

#endif  // QUELVO_HOST_MAIN_WINDOW_H_
