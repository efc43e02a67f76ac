// Bridge: the one object the page reaches through QWebChannel. `call(name, argsJson)` hands a
// command of the table for this page to the core's thread and answers the reply as JSON text
// once the core has run it (a future, which the channel answers the page with when it is
// ready), so the window's thread never waits for a command; `pushed(json)` carries the core's
// pushes to the page, from whichever thread they come. Both directions are text, never
// QJsonObject, because the key order of documents is part of their value. Commands run in the
// order they were called, and a push sent while a command runs reaches the page before its
// reply. After `detach` (the page has gone) calls are dropped and nothing is pushed. Lives on
// the window's thread; the page's session is the core's.
#ifndef QUELVO_HOST_BRIDGE_H_
#define QUELVO_HOST_BRIDGE_H_

#include <QFuture>
#include <QObject>
#include <QString>

#include "core/app/command_table.h"
#include "core/identity/page_session.h"

class QWebEnginePage;

namespace quelvo::host {

class CoreThread;

class Bridge final : public QObject {
  Q_OBJECT

 public:
  // `core`, `table` and `page` must outlive the bridge; the bridge becomes the page's push
  // target. Made before the core's thread first touches `page`.
  Bridge(CoreThread& core, app::CommandTable& table, identity::PageSession& page,
         QObject* parent = nullptr);
  ~Bridge() override;

  Q_INVOKABLE QFuture<QString> call(const QString& name, const QString& argsJson);

  void detach();

 signals:
  void pushed(const QString& json);
  // A command has been answered (emitted on the core's thread).
  void answered();

 private:
  CoreThread& core_;
  app::CommandTable& table_;
  identity::PageSession& page_;
  bool attached_ = true;
};

// Publishes `bridge` to `page` as channel object "quelvo" and injects, before any of the
// page's scripts, qwebchannel.js and the bootstrap that defines window.quelvoHost.
void installBridge(QWebEnginePage& page, Bridge& bridge);

}  // namespace quelvo::host

#endif  // QUELVO_HOST_BRIDGE_H_
