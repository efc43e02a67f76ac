/*
 * Holds the page to URLs that isAppUrl accepts, whatever the navigation type and in subframes as
 * well as the main frame; createWindow answers nullptr to refuse a window, and console messages at
 * info level are dropped.
 */
#include "host/app_page.h"

#include <QUrl>
#include <iostream>

#include "host/app_scheme.h"

namespace quelvo::host {

bool AppPage::acceptNavigationRequest(const QUrl& url, NavigationType /*type*/,
                                      bool /*isMainFrame*/) {
  return isAppUrl(url);
}

QWebEnginePage* AppPage::createWindow(WebWindowType /*type*/) { return nullptr; }

void AppPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message,
                                       int lineNumber, const QString& sourceId) {
  if (level == InfoMessageLevel) return;
  std::cerr << "quelvo: consola " << sourceId.toStdString() << ':' << lineNumber << ": "
            << message.toStdString() << '\n';
}

}  // namespace quelvo::host
