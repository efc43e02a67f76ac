/*
 * Uses the event loop of a QThread as the work queue: queued calls to context_, which lives on
 * that thread, run there in turn.
 */
#include "host/core_thread.h"

#include <utility>

namespace quelvo::host {

CoreThread::CoreThread() : context_(new QObject) {
  thread_.setObjectName(QStringLiteral("quelvo-core"));
  context_->moveToThread(&thread_);
  thread_.start();
}

CoreThread::~CoreThread() {
  stop();
  delete context_;  // its thread has ended: nothing runs on it any more
}

void CoreThread::post(std::function<void()> work) {
  if (stopping_) return;
  QMetaObject::invokeMethod(
      context_,
      [this, work = std::move(work)] {
        // Tested again at its turn, so work queued before stop began is skipped.
        if (!stopping_) work();
      },
      Qt::QueuedConnection);
}

void CoreThread::runAndWait(const std::function<void()>& work) {
  // With the thread ended a blocking call would never return, so the work runs on the caller's
  // thread.
  if (!thread_.isRunning()) {
    work();
    return;
  }
  QMetaObject::invokeMethod(context_, work, Qt::BlockingQueuedConnection);
}

void CoreThread::stop() {
  if (stopping_.exchange(true)) return;
  thread_.quit();
  thread_.wait();
}

}  // namespace quelvo::host
