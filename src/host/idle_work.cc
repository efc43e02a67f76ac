#include "host/idle_work.h"

#include <chrono>

#include "core/app/background_work.h"

namespace quelvo::host {
namespace {

using namespace std::chrono_literals;

// Long enough for the burst of calls a screen makes when it appears.
constexpr auto kQuietBeforeWork = 150ms;
// Short enough that a click waiting behind a slice is not felt.
constexpr auto kSlice = 4ms;
// Between slices the main thread is left to the window: the web view's own work (input,
// painting, the page's calls) runs on it too, and back-to-back slices would starve it. No
// screen waits for a load to end (a day's appointments are looked up while it runs), so it may
// take longer.
constexpr auto kBreath = 12ms;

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

}  // namespace quelvo::host
