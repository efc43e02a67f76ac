#include "host/idle_work.h"

#include <QCoreApplication>
#include <QEvent>
#include <chrono>
#include <utility>

#include "core/app/background_work.h"
#include "host/core_thread.h"

namespace quelvo::host {
namespace {

using namespace std::chrono_literals;

// Long enough for the burst of calls a screen makes when it appears.
constexpr auto kQuietBeforeWork = 150ms;
// Short enough that a command waiting behind a slice is not felt.
constexpr auto kSlice = 4ms;
// Between slices the core's thread first answers what the page sent meanwhile; the window's
// thread is not touched by the work at all.
constexpr auto kBreath = 1ms;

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

void IdleWork::runSlice() {
  if (app::runBackgroundWork(services_, kSlice)) timer_.start(kBreath);
}

InputWatch::InputWatch(CoreThread& core, std::function<void(bool wheel)> onInput)
    : core_(core), onInput_(std::move(onInput)) {
  QCoreApplication::instance()->installEventFilter(this);
}

InputWatch::~InputWatch() {
  if (QCoreApplication::instance() != nullptr) {
    QCoreApplication::instance()->removeEventFilter(this);
  }
}

bool InputWatch::eventFilter(QObject* watched, QEvent* event) {
  // The click reaches the window before the page sends its first command: telling the core now
  // keeps the background slices out of the whole round trip it starts.
  if (event != nullptr && isInput(*event)) {
    core_.post([onInput = onInput_, wheel = event->type() == QEvent::Wheel] { onInput(wheel); });
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace quelvo::host
