#include "host/idle_sign_out.h"

#include <chrono>

#include "core/app/session_timeout.h"

namespace quelvo::host {
namespace {

// Often enough that a session closes within seconds of its time.
constexpr std::chrono::milliseconds kCheckEvery{5000};

}  // namespace

IdleSignOut::IdleSignOut(app::Services& services, QObject* parent)
    : QObject(parent), services_(services) {
  connect(&timer_, &QTimer::timeout, this,
          [this] { app::signOutIdlePages(services_, services_.clock->nowMillis()); });
}

void IdleSignOut::start() {
  noteUse();
  timer_.start(kCheckEvery);
}

void IdleSignOut::noteUse() { app::noteInput(services_, services_.clock->nowMillis()); }

}  // namespace quelvo::host
