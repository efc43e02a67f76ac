// The interface's own origin, quelvo://app/. Its files are compiled into the executable as
// resources under :/web and served only from there, with their content types; nothing else is
// reachable through the scheme. `registerAppScheme` must run before the QApplication exists.
// Main thread only.
#ifndef QUELVO_HOST_APP_SCHEME_H_
#define QUELVO_HOST_APP_SCHEME_H_

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <QWebEngineUrlSchemeHandler>

namespace quelvo::host {

void registerAppScheme();

// True for URLs of the interface's origin, the only place the window may navigate to.
bool isAppUrl(const QUrl& url);

// The resource path of the file a URL names ("/" is the entry page); empty when the URL is
// not of the interface's origin or climbs out of it.
QString resourcePathFor(const QUrl& url);

// The content type of a served file, from its extension.
QByteArray contentTypeFor(const QString& path);

class AppSchemeHandler final : public QWebEngineUrlSchemeHandler {
 public:
  using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
  void requestStarted(QWebEngineUrlRequestJob* job) override;
};

}  // namespace quelvo::host

#endif  // QUELVO_HOST_APP_SCHEME_H_
