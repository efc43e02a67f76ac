/*
 * Carries each platform call over to the window's thread and brings its result or exception back.
 * The public methods only wrap a call to inner_ in a lambda; onWindowThread queues it, blocks the
 * calling thread on a future and watches closing_ meanwhile. A call made on the window's thread
 * itself runs directly.
 */
#include "host/window_thread_platform.h"

#include <QCoreApplication>
#include <QThread>
#include <chrono>
#include <future>
#include <memory>
#include <type_traits>
#include <utility>

#include "core/base/store_error.h"

namespace quelvo::host {

template <typename Work>
auto WindowThreadPlatform::onWindowThread(Work work) -> decltype(work()) {
  using Result = decltype(work());
  QCoreApplication* application = QCoreApplication::instance();
  // Queueing from the window's own thread would block the very thread that has to run the work.
  if (application == nullptr || QThread::currentThread() == application->thread()) return work();
  // Shared, because a caller that gives up leaves while the queued work may still have to set its
  // answer.
  auto answer = std::make_shared<std::promise<Result>>();
  std::future<Result> answered = answer->get_future();
  QMetaObject::invokeMethod(
      application,
      [answer, work = std::move(work)]() mutable {
        try {
          if constexpr (std::is_void_v<Result>) {
            work();
            answer->set_value();
          } else {
            answer->set_value(work());
          }
        } catch (...) {
          // Passed on to the waiting caller; it must not escape into Qt's event loop.
          answer->set_exception(std::current_exception());
        }
      },
      Qt::QueuedConnection);
  // Waits in steps of 50 ms so that closing_ is noticed soon; an answer that is ready is returned
  // even while closing.
  while (answered.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
    if (closing_) throw HostError("Quelvo se está cerrando.");
  }
  return answered.get();
}

std::optional<std::string> WindowThreadPlatform::saveDialog(const std::string& suggestedName,
                                                            const app::FileFilter& filter) {
  // The arguments are captured by value, since the caller's references may be gone when late work
  // runs. Only `this` is a pointer, so this object must outlive queued work.
  return onWindowThread(
      [this, suggestedName, filter] { return inner_.saveDialog(suggestedName, filter); });
}

std::optional<std::string> WindowThreadPlatform::openDialog(const app::FileFilter& filter) {
  return onWindowThread([this, filter] { return inner_.openDialog(filter); });
}

bool WindowThreadPlatform::openExternal(const std::string& url) {
  return onWindowThread([this, url] { return inner_.openExternal(url); });
}

void WindowThreadPlatform::revealInFolder(const std::string& path) {
  onWindowThread([this, path] { inner_.revealInFolder(path); });
}

void WindowThreadPlatform::relaunch() {
  onWindowThread([this] { inner_.relaunch(); });
}

std::optional<app::AvailableUpdate> WindowThreadPlatform::checkForUpdate() {
  return onWindowThread([this] { return inner_.checkForUpdate(); });
}

void WindowThreadPlatform::installUpdate(const std::string& version,
                                         const std::function<void(int percent)>& progress) {
  // The progress reaches the page through its push, which may be called from either thread.
  onWindowThread([this, version, progress] { inner_.installUpdate(version, progress); });
}

}  // namespace quelvo::host
