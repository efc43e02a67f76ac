// IdleSignOut: tells the core of every key pressed and click made in the program's windows
// (watched application-wide), and asks it every few seconds to sign out the sessions left
// unused for the practice's time (core/app/session_timeout.h). Main thread only.
#ifndef QUELVO_HOST_IDLE_SIGN_OUT_H_
#define QUELVO_HOST_IDLE_SIGN_OUT_H_

#include <QObject>
#include <QTimer>

#include "core/app/services.h"

class QEvent;

namespace quelvo::host {

class IdleSignOut final : public QObject {
 public:
  // `services` must outlive this object.
  explicit IdleSignOut(app::Services& services, QObject* parent = nullptr);

  // Call once the application object exists.
  void start();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  app::Services& services_;
  QTimer timer_;
};

}  // namespace quelvo::host

#endif  // QUELVO_HOST_IDLE_SIGN_OUT_H_
