#include "host/app_scheme.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <memory>

#include "host/app_identity.h"

namespace quelvo::host {

void registerAppScheme() {
  QWebEngineUrlScheme scheme(kAppScheme);
  scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
  // Secure, so the page is a secure context; CORS-enabled, so its module scripts and style
  // sheets (requested in CORS mode) load. Not "local": Chromium gives local schemes an opaque
  // origin, which would make those requests cross-origin and fail.
  scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled);
  QWebEngineUrlScheme::registerScheme(scheme);
}

bool isAppUrl(const QUrl& url) {
  return url.scheme() == QLatin1String(kAppScheme) && url.host() == QLatin1String(kAppHost) &&
         url.port() == -1 && url.userInfo().isEmpty();
}

QString resourcePathFor(const QUrl& url) {
  if (!isAppUrl(url)) return {};
  const QString path = url.path(QUrl::FullyDecoded);
  if (path.isEmpty() || path == QLatin1String("/")) return QStringLiteral(":/web/index.html");
  // Resource paths have no "..": a path that would climb is refused rather than cleaned.
  if (!path.startsWith(QLatin1Char('/')) || path.contains(QLatin1String("/..")) ||
      path.contains(QLatin1Char('\\'))) {
    return {};
  }
  return QStringLiteral(":/web") + path;
}

QByteArray contentTypeFor(const QString& path) {
  static const QHash<QString, QByteArray> kTypes = {
      {QStringLiteral("html"), "text/html"},        {QStringLiteral("js"), "text/javascript"},
      {QStringLiteral("mjs"), "text/javascript"},   {QStringLiteral("css"), "text/css"},
      {QStringLiteral("json"), "application/json"}, {QStringLiteral("map"), "application/json"},
      {QStringLiteral("svg"), "image/svg+xml"},     {QStringLiteral("png"), "image/png"},
      {QStringLiteral("jpg"), "image/jpeg"},        {QStringLiteral("jpeg"), "image/jpeg"},
      {QStringLiteral("gif"), "image/gif"},         {QStringLiteral("webp"), "image/webp"},
      {QStringLiteral("ico"), "image/x-icon"},      {QStringLiteral("woff"), "font/woff"},
      {QStringLiteral("woff2"), "font/woff2"},      {QStringLiteral("txt"), "text/plain"},
  };
  return kTypes.value(QFileInfo(path).suffix().toLower(), "application/octet-stream");
}

void AppSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
  if (job->requestMethod() != "GET") {
    job->fail(QWebEngineUrlRequestJob::RequestDenied);
    return;
  }
  const QString path = resourcePathFor(job->requestUrl());
  if (path.isEmpty()) {
    job->fail(QWebEngineUrlRequestJob::UrlInvalid);
    return;
  }
  auto file = std::make_unique<QFile>(path);
  if (!QFileInfo(path).isFile() || !file->open(QIODevice::ReadOnly)) {
    job->fail(QWebEngineUrlRequestJob::UrlNotFound);
    return;
  }
  // The job reads the file until it ends, and deletes it with itself.
  file->setParent(job);
  job->reply(contentTypeFor(path), file.release());
}

}  // namespace quelvo::host
