// PageSession: what the core knows of one loaded page on the other side of the bridge: who is
// signed in there and how to push to it. The host makes one per page load and drops it when the
// page goes away. Single-threaded.
#ifndef QUELVO_CORE_APP_PAGE_SESSION_H_
#define QUELVO_CORE_APP_PAGE_SESSION_H_

#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace quelvo::app {

struct PageSession {
  // Sends one push (JSON text) to this page; empty when the page cannot be reached.
  std::function<void(const std::string& json)> push;
  // The member this process signed in on this page; empty when nobody is.
  std::string memberId;
  // Live subscriptions of this page, by the page's watch id: each ends its subscription.
  std::map<int64_t, std::function<void()>> watches;

  PageSession() = default;
  PageSession(const PageSession&) = delete;
  PageSession& operator=(const PageSession&) = delete;
  // Ends every live subscription, so no push reaches a page that has gone.
  ~PageSession() { endWatches(); }

  void endWatches() {
    auto ending = std::move(watches);
    watches.clear();
    for (auto& [id, end] : ending) end();
  }
  void send(const std::string& json) const {
    if (push) push(json);
  }
};

}  // namespace quelvo::app

#endif  // QUELVO_CORE_APP_PAGE_SESSION_H_
