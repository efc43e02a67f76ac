#include "host/idle_sign_out.h"

#include <QCoreApplication>
#include <QEvent>
#include <chrono>

#include "core/app/session_timeout.h"

namespace quelvo::host {
namespace {

// Often enough that a session closes within seconds of its time.
constexpr std::chrono::milliseconds kCheckEvery{5000};

bool isUse(const QEvent& event) {
  switch (event.type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::TouchBegin:
      return true;
    default:
      return false;
  }
}

}  // namespace

IdleSignOut::IdleSignOut(app::Services& services, QObject* parent)
    : QObject(parent), services_(services) {
  connect(&timer_, &QTimer::timeout, this,
          [this] { app::signOutIdlePages(services_, services_.clock->nowMillis()); });
}

void IdleSignOut::start() {
  app::noteInput(services_, services_.clock->nowMillis());
  QCoreApplication::instance()->installEventFilter(this);
  timer_.start(kCheckEvery);
}

bool IdleSignOut::eventFilter(QObject* watched, QEvent* event) {
  if (event != nullptr && isUse(*event)) app::noteInput(services_, services_.clock->nowMillis());
  return QObject::eventFilter(watched, event);
}

}  // namespace quelvo::host
