// IdleSignOut: asks the core every few seconds to sign out the sessions left unused for the
// practice's time (core/app/session_timeout.h), and tells it of each key pressed and click made
// in the program's windows (an InputWatch on the window's thread reports them). Made, used and
// destroyed on the core's thread.
#ifndef QUELVO_HOST_IDLE_SIGN_OUT_H_
#define QUELVO_HOST_IDLE_SIGN_OUT_H_

#include <QObject>
#include <QTimer>

#include "core/app/services.h"

namespace quelvo::host {

class IdleSignOut final : public QObject {
 public:
  // `services` must outlive this object.
  explicit IdleSignOut(app::Services& services, QObject* parent = nullptr);

  // Counts from now on.
  void start();
  // A key or a click, just now.
  void noteUse();

 private:
  app::Services& services_;
  QTimer timer_;
};

}  // namespace quelvo::host

#endif  // QUELVO_HOST_IDLE_SIGN_OUT_H_
