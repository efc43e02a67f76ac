// Live subscriptions: a document or a query whose result is delivered once (after the work in
// progress, through the store's deferred queue; also for a missing document) and again after
// each commit that changes it. A commit wakes a subscription when one of its changes has the
// watched path, or a parent equal to it (a query watches its collection). A result whose text
// key equals the last one delivered is not delivered again: a set to equal content stays
// silent, the same entries in another key order do not. Failures, the next callback's included,
// go to the error callback and the subscription keeps listening. Single-threaded.
#ifndef QUELVO_CORE_STORE_WATCH_H_
#define QUELVO_CORE_STORE_WATCH_H_

#include <exception>
#include <functional>
#include <string>

#include "core/store/query.h"
#include "core/store/snapshot.h"
#include "core/store/store.h"

namespace quelvo {

using DocumentCallback = std::function<void(const DocSnapshot& snapshot)>;
using QueryCallback = std::function<void(const QueryResult& result)>;
using WatchErrorCallback = std::function<void(const std::exception& error)>;
// Ends the subscription: nothing is delivered afterwards, not even a first delivery still
// queued. Safe to call more than once, and after the store is gone.
using WatchEnd = std::function<void()>;

WatchEnd watchDocument(Store& store, std::string path, DocumentCallback next,
                       WatchErrorCallback onError = nullptr);
WatchEnd watchQuery(Store& store, QuerySpec spec, QueryCallback next,
                    WatchErrorCallback onError = nullptr);

}  // namespace quelvo

#endif  // QUELVO_CORE_STORE_WATCH_H_
