// The listeners and the deferred queue: every commit's changes go to each listener registered
// when it is told, and work that must wait for the section in progress runs afterwards, in queue
// order, in runDeferred. A failing listener or task is reported and the others still run.
// Single-threaded, like the Store; the remove functions may outlive it.
#include <memory>

#include "core/store/store.h"

namespace quelvo {

std::function<void()> Store::subscribe(Listener listener) {
  uint64_t id = nextListenerId_++;
  listeners_.emplace_back(id, std::make_shared<const Listener>(std::move(listener)));
  return [weak = std::weak_ptr<Store*>(self_), id] {
    if (auto self = weak.lock()) (*self)->removeListener(id);
  };
}

void Store::removeListener(uint64_t id) {
  std::erase_if(listeners_, [id](const auto& entry) { return entry.first == id; });
}

void Store::notify(const std::vector<Change>& changes) {
  // Listeners added or removed by a listener take effect from the next notification.
  auto snapshot = listeners_;
  for (const auto& [id, listener] : snapshot) {
    try {
      (*listener)(changes);
    } catch (const std::exception& e) {
      reportFailure("un oyente del almacén falló", &e);
    } catch (...) {
      reportFailure("un oyente del almacén falló", nullptr);
    }
  }
}

void Store::defer(std::function<void()> task) { deferred_.push_back(std::move(task)); }

void Store::runDeferred() {
  if (inSection_ || draining_) return;
  draining_ = true;
  while (!deferred_.empty()) {
    std::function<void()> task = std::move(deferred_.front());
    deferred_.pop_front();
    try {
      task();
    } catch (const std::exception& e) {
      reportFailure("una tarea en cola falló", &e);
    } catch (...) {
      reportFailure("una tarea en cola falló", nullptr);
    }
  }
  draining_ = false;
}

}  // namespace quelvo
