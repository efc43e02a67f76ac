// PageSession: what the core knows of the page in one web view: who is signed in there and how
// to push to it. The host keeps one per web view for the view's whole life and calls
// `pageReloaded` whenever the view starts loading a page again. Single-threaded.
#ifndef QUELVO_CORE_IDENTITY_PAGE_SESSION_H_
#define QUELVO_CORE_IDENTITY_PAGE_SESSION_H_

#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace quelvo::identity {

struct PageSession {
  // Sends one push (JSON text) to this page; empty when the page cannot be reached.
  std::function<void(const std::string& json)> push;
  // The member signed in on the page now loaded; empty when nobody is.
  std::string memberId;
  // The last member this process signed in on this view (kept across reloads, cleared by
  // signing out): the only member a reloaded page may restore without a PIN.
  std::string signedInHere;
  // Live subscriptions of this page, by the page's watch id: each ends its subscription.
  std::map<int64_t, std::function<void()>> watches;
  // By the same ids: each sends the page what its subscription shows for the page's reach now,
  // once that reach has changed (someone signed in or out, a role changed).
  std::map<int64_t, std::function<void()>> rereads;
  // The reach (identity/reach.h) the subscriptions last delivered for.
  std::string readerKey;
  // When the member now signed in on the page signed in (milliseconds since the epoch): a session
  // is idle from the later of this and the last key or click (app/session_timeout.h).
  int64_t signedInAt = 0;

  PageSession() = default;
  PageSession(const PageSession&) = delete;
  PageSession& operator=(const PageSession&) = delete;
  // Ends every live subscription, so no push reaches a page that has gone.
  ~PageSession() { endWatches(); }

  void endWatches() {
    auto ending = std::move(watches);
    watches.clear();
    rereads.clear();
    for (auto& [id, end] : ending) end();
  }
  // A new page replaces the old one: its subscriptions end and nobody is signed in on it until
  // it signs in or restores `signedInHere`.
  void pageReloaded() {
    endWatches();
    memberId.clear();
  }
  void send(const std::string& json) const {
    if (push) push(json);
  }
};

}  // namespace quelvo::identity

#endif  // QUELVO_CORE_IDENTITY_PAGE_SESSION_H_
