#include "host/bridge.h"

#include <QFile>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

#include "core/store/store_error.h"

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

Bridge::Bridge(app::CommandTable& table, identity::PageSession& page, QObject* parent)
    : QObject(parent), table_(table), page_(page) {
  page_.push = [this](const std::string& json) {
    if (attached_) emit pushed(QString::fromStdString(json));
  };
}

Bridge::~Bridge() { detach(); }

QString Bridge::call(const QString& name, const QString& argsJson) {
  if (!attached_) return {};
  QString reply =
      QString::fromStdString(table_.call(page_, name.toStdString(), argsJson.toStdString()));
  emit answered();
  return reply;
}

void Bridge::detach() {
  if (!attached_) return;
  attached_ = false;
  page_.push = nullptr;
  page_.pageReloaded();
}

void installBridge(QWebEnginePage& page, Bridge& bridge) {
  QWebEngineScript script;
  script.setName(QStringLiteral("quelvo-bridge"));
  script.setInjectionPoint(QWebEngineScript::DocumentCreation);
  script.setWorldId(QWebEngineScript::MainWorld);
  script.setRunsOnSubFrames(false);
  script.setSourceCode(readResource(QStringLiteral(":/qtwebchannel/qwebchannel.js")) +
                       QLatin1Char('\n') +
                       readResource(QStringLiteral(":/host/bridge_bootstrap.js")));
  page.scripts().insert(script);

  auto* channel = new QWebChannel(&page);
  channel->registerObject(QStringLiteral("quelvo"), &bridge);
  page.setWebChannel(channel, QWebEngineScript::MainWorld);
}

}  // namespace quelvo::host
