// AppPage: the page of the main window. It stays on the interface's own origin — every other
// navigation is refused and no new window is ever opened (links leave through the
// `open_external` command) — and writes the page's console warnings and errors to standard
// error, the program's diagnostic console. Main thread only.
#ifndef QUELVO_HOST_APP_PAGE_H_
#define QUELVO_HOST_APP_PAGE_H_

#include <QWebEnginePage>

namespace quelvo::host {

class AppPage final : public QWebEnginePage {
  Q_OBJECT

 public:
  using QWebEnginePage::QWebEnginePage;

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
  QWebEnginePage* createWindow(WebWindowType type) override;
  void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message,
                                int lineNumber, const QString& sourceId) override;
};

}  // namespace quelvo::host

#endif  // QUELVO_HOST_APP_PAGE_H_
