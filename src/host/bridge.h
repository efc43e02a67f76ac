// Bridge: the one object the page reaches through QWebChannel. `call(name, argsJson)` runs a
// command of the table for this page and answers the reply as JSON text; `pushed(json)` carries
// the core's pushes to the page. Both directions are text, never QJsonObject, because the key
// order of documents is part of their value. After `detach` (the page has gone) calls are
// dropped and nothing is pushed. Main thread only.
#ifndef QUELVO_HOST_BRIDGE_H_
#define QUELVO_HOST_BRIDGE_H_

#include <QObject>
#include <QString>

#include "core/app/command_table.h"
#include "core/identity/page_session.h"

class QWebEnginePage;

namespace quelvo::host {

class Bridge final : public QObject {
  Q_OBJECT

 public:
  // `table` and `page` must outlive the bridge; the bridge becomes the page's push target.
  Bridge(app::CommandTable& table, identity::PageSession& page, QObject* parent = nullptr);
  ~Bridge() override;

  Q_INVOKABLE QString call(const QString& name, const QString& argsJson);

  void detach();

 signals:
  void pushed(const QString& json);
  // A command has been answered.
  void answered();

 private:
  app::CommandTable& table_;
  identity::PageSession& page_;
  bool attached_ = true;
};

// Publishes `bridge` to `page` as channel object "quelvo" and injects, before any of the
// page's scripts, qwebchannel.js and the bootstrap that defines window.quelvoHost.
void installBridge(QWebEnginePage& page, Bridge& bridge);

}  // namespace quelvo::host

#endif  // QUELVO_HOST_BRIDGE_H_
