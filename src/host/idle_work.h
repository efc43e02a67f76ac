// IdleWork: runs the core's background work (core/app/background_work.h) on the main thread in
// slices of a few milliseconds. It starts once the page has been quiet for a moment after a
// command or after the person's input (a click, a key or the wheel on a window, watched
// application-wide once `watchInput` is called), so the replies the page is waiting for come
// first, and then slices follow one another, with a pause for the window between them, until
// nothing is left; a command from the page is answered between two slices, so it waits at most
// one. Main thread only.
#ifndef QUELVO_HOST_IDLE_WORK_H_
#define QUELVO_HOST_IDLE_WORK_H_

#include <QObject>
#include <QTimer>

#include "core/app/services.h"

class QEvent;

namespace quelvo::host {

class IdleWork final : public QObject {
 public:
  // `services` must outlive this object.
  explicit IdleWork(app::Services& services, QObject* parent = nullptr);

  // A command was answered: the work waits until the page has been quiet for a moment.
  void nudge();
  // Pauses the work, as `nudge` does, whenever the person clicks, types or scrolls in any of
  // the application's windows. Call once the application object exists.
  void watchInput();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void runSlice();

  app::Services& services_;
  QTimer timer_;
};

}  // namespace quelvo::host

#endif  // QUELVO_HOST_IDLE_WORK_H_
