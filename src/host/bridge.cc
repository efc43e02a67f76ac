/*
 * Passes commands from the page to the core's thread and pushes back the other way. A call is
 * posted to the core with a promise whose future the caller already holds; a push is queued onto
 * the thread the bridge lives on. attached_ is touched on the window's thread alone, so it needs
 * no lock.
 */
#include "host/bridge.h"

#include <QFile>
#include <QPromise>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <memory>

#include "core/base/store_error.h"
#include "host/core_thread.h"

namespace quelvo::host {
namespace {

QString readResource(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    throw HostError("No encuentro el recurso " + path.toStdString() + " dentro del programa.");
  }
  return QString::fromUtf8(file.readAll());
}

}  // namespace

Bridge::Bridge(CoreThread& core, app::CommandTable& table, identity::PageSession& page,
               QObject* parent)
    : QObject(parent), core_(core), table_(table), page_(page) {
  // Queued on the window's thread in the order sent, so a push sent while a command runs is
  // delivered before the command's reply, which is queued after it.
  page_.push = [this](const std::string& json) {
    QMetaObject::invokeMethod(
        this,
        [this, text = QString::fromStdString(json)] {
          // Tested on delivery, so pushes already queued when detach runs are dropped too.
          if (attached_) emit pushed(text);
        },
        Qt::QueuedConnection);
  };
}

Bridge::~Bridge() { detach(); }

QFuture<QString> Bridge::call(const QString& name, const QString& argsJson) {
  // Shared because the work becomes a std::function, which must be copyable, and QPromise can only
  // be moved.
  auto reply = std::make_shared<QPromise<QString>>();
  QFuture<QString> future = reply->future();
  reply->start();
  if (!attached_) {
    // A dropped call still finishes, with an empty string, so whoever holds the future is not left
    // waiting.
    reply->addResult(QString());
    reply->finish();
    return future;
  }
  core_.post([this, reply, name = name.toStdString(), args = argsJson.toStdString()] {
    reply->addResult(QString::fromStdString(table_.call(page_, name, args)));
    reply->finish();
    emit answered();
  });
  return future;
}

void Bridge::detach() { attached_ = false; }

void installBridge(QWebEnginePage& page, Bridge& bridge) {
  QWebEngineScript script;
  script.setName(QStringLiteral("quelvo-bridge"));
  script.setInjectionPoint(QWebEngineScript::DocumentCreation);
  script.setWorldId(QWebEngineScript::MainWorld);
  script.setRunsOnSubFrames(false);
  // The newline keeps a line comment at the end of the first script from swallowing the start of
  // the second.
  script.setSourceCode(readResource(QStringLiteral(":/qtwebchannel/qwebchannel.js")) +
                       QLatin1Char('\n') +
                       readResource(QStringLiteral(":/host/bridge_bootstrap.js")));
  page.scripts().insert(script);

  auto* channel = new QWebChannel(&page);
  channel->registerObject(QStringLiteral("quelvo"), &bridge);
  page.setWebChannel(channel, QWebEngineScript::MainWorld);
}

}  // namespace quelvo::host
