// IdleWork: runs the core's background work (core/app/background_work.h) on the core's thread in
// slices of a few milliseconds. It starts once the page has been quiet for a moment after a
// command or after the person's input (a click, a key or the wheel on a window, which an
// InputWatch on the window's thread reports, and the host hands to `nudge`), so the replies the
// page is waiting for come first; then slices follow one another until nothing is left, each queued
// behind whatever the page sent meanwhile, so a command waits at most one slice. Made, used and
// destroyed on the core's thread.
#ifndef QUELVO_HOST_IDLE_WORK_H_
#define QUELVO_HOST_IDLE_WORK_H_

#include <QObject>
#include <QTimer>
#include <functional>

#include "core/app/services.h"

class QEvent;

namespace quelvo::host {

class CoreThread;

class IdleWork final : public QObject {
 public:
  // `services` must outlive this object.
  explicit IdleWork(app::Services& services, QObject* parent = nullptr);

  // A command was answered, or the person did something: the work waits until the page has
  // been quiet for a moment.
  void nudge();

 private:
  void runSlice();

  app::Services& services_;
  QTimer timer_;
};

// InputWatch: on the window's thread, reports the person's input in any of the application's
// windows to the core's thread: `onInput` runs there for each click, key, touch and turn of the
// wheel, told whether it was a turn of the wheel (scrolling, which is no use of the session).
// Made once the application object exists; the core's thread must outlive it.
class InputWatch final : public QObject {
 public:
  InputWatch(CoreThread& core, std::function<void(bool wheel)> onInput);
  ~InputWatch() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  CoreThread& core_;
  std::function<void(bool wheel)> onInput_;
};

}  // namespace quelvo::host

#endif  // QUELVO_HOST_IDLE_WORK_H_
