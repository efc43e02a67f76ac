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
// Short enough that a click waiting behind a slice is not felt. Slices of 1 ms with 3 ms breaths
// were tried: the load then took more of the machine, and the first screens were no faster.
constexpr auto kSlice = 4ms;
// Between slices the main thread is left to the window: the web view's own work (input,
// painting, the page's calls) runs on it too, and back-to-back slices would starve it. No
// screen waits for a load to end (a day's appointments are looked up while it runs), so it may
// take longer.
constexpr auto kBreath = 12ms;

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
