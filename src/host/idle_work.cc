#include "host/idle_work.h"

#include <chrono>

#include "core/app/background_work.h"

namespace quelvo::host {
namespace {

using namespace std::chrono_literals;

// Long enough for the burst of calls a screen makes when it appears.
constexpr auto kQuietBeforeWork = 150ms;
// Short enough that a click waiting behind a slice is not felt.
constexpr auto kSlice = 8ms;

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
  // A zero timeout fires once the events already waiting (the page's calls) have been handled.
  if (app::runBackgroundWork(services_, kSlice)) timer_.start(0ms);
}

}  // namespace quelvo::host
