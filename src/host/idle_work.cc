#include "host/idle_work.h"

#include <QCoreApplication>
#include <QEvent>
#include <chrono>

#include "core/app/background_work.h"

namespace quelvo::host {
namespace {

using namespace std::chrono_literals;

// Long enough for the burst of calls a screen makes when it appears.
constexpr auto kQuietBeforeWork = 150ms;
// A command or a frame that arrives while a slice runs waits for it, so slices are short: one
// of 4 ms was seen to hold a click's first command for as long, more when the machine was busy.
// The background load loses nothing to the shorter slices (a slice goes on from where the last
// one stopped), as long as the breaths shrink with them.
constexpr auto kSlice = 1ms;
// Between slices the main thread is left to the window: the web view's own work (input,
// painting, the page's calls) runs on it too, and back-to-back slices would starve it. Three
// times the slice leaves it three quarters of the thread, as before. No screen waits for a load
// to end (a day's appointments are looked up while it runs), so it may take longer.
constexpr auto kBreath = 3ms;

bool isInput(const QEvent& event) {
  switch (event.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::KeyPress:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
      return true;
    default:
      return false;
  }
}

}  // namespace

IdleWork::IdleWork(app::Services& services, QObject* parent)
    : QObject(parent), services_(services) {
  timer_.setSingleShot(true);
  // A coarse timer may fire a breath of 3 ms several milliseconds late.
  timer_.setTimerType(Qt::PreciseTimer);
  connect(&timer_, &QTimer::timeout, this, &IdleWork::runSlice);
}

void IdleWork::nudge() {
  if (app::hasBackgroundWork(services_)) timer_.start(kQuietBeforeWork);
}

void IdleWork::watchInput() { QCoreApplication::instance()->installEventFilter(this); }

bool IdleWork::eventFilter(QObject* watched, QEvent* event) {
  // The click reaches the window before the page sends its first command: pausing here keeps
  // the slices out of the whole round trip it starts.
  if (event != nullptr && isInput(*event)) nudge();
  return QObject::eventFilter(watched, event);
}

void IdleWork::runSlice() {
  if (app::runBackgroundWork(services_, kSlice)) timer_.start(kBreath);
}

}  // namespace quelvo::host
