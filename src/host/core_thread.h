// CoreThread: the core's own thread. Every command of the page, the following of the practice's
// server and the background loads run on it, one at a time, in the order they were posted, so
// the window's thread never waits for the core, nor for a server behind it: a link that stops
// answering costs a command a few seconds at most, while the window keeps drawing and answering.
// The core's objects (the store, the backends, each page's session) are touched on this thread
// only, once it has started; before that and after `stop` the window's thread may touch them.
// post() may be called from any thread; runAndWait() and stop() from the window's thread only.
#ifndef QUELVO_HOST_CORE_THREAD_H_
#define QUELVO_HOST_CORE_THREAD_H_

#include <QObject>
#include <QThread>
#include <atomic>
#include <functional>

namespace quelvo::host {

class CoreThread {
 public:
  // Starts the thread.
  CoreThread();
  // stop().
  ~CoreThread();
  CoreThread(const CoreThread&) = delete;
  CoreThread& operator=(const CoreThread&) = delete;

  // Runs `work` on the core's thread after everything posted before it; never waits. Dropped
  // once `stop` has begun.
  void post(std::function<void()> work);
  // Runs `work` on the core's thread and waits for it: for starting and stopping, never while
  // the core may be waiting for the window's thread.
  void runAndWait(const std::function<void()>& work);
  // Runs nothing more that was posted, lets the work under way end, and ends the thread.
  void stop();

  // An object living on the core's thread: the context of its timers and queued calls.
  QObject* context() const { return context_; }

 private:
  QThread thread_;
  QObject* context_;
  std::atomic<bool> stopping_{false};
};

}  // namespace quelvo::host

#endif  // QUELVO_HOST_CORE_THREAD_H_
