#include "core/app/background_work.h"

#include "core/store/store.h"

namespace quelvo::app {

bool hasBackgroundWork(const Services& services) {
  return services.store != nullptr && services.store->hasBackgroundLoad();
}

bool runBackgroundWork(Services& services, std::chrono::microseconds budget) {
  if (services.store == nullptr) return false;
  return services.store->loadSome(budget);
}

}  // namespace quelvo::app
