// What other computers sharing the backend wrote: pulled between commands by catchUp and at the
// start of every section, put in memory (a collection loading in the background is read to its
// end first) and told to the listeners as remote changes. Single-threaded, like the Store.
#include "core/store/json.h"
#include "core/store/store.h"

namespace quelvo {

void Store::catchUp() {
  if (inSection_) return;
  std::vector<Op> ops = backend_->pull();
  if (!ops.empty()) {
    inSection_ = true;
    try {
      applyRemote(ops);
    } catch (...) {
      inSection_ = false;
      throw;
    }
    inSection_ = false;
  }
  runDeferred();
}

void Store::applyRemote(const std::vector<Op>& ops) {
  if (ops.empty()) return;
  std::vector<Change> changes;
  changes.reserve(ops.size());
  for (const Op& op : ops) {
    DocumentPtr after = op.data ? parseStored(op.path, *op.data) : nullptr;
    DocumentPtr before = held(op.path);
    // A collection half read in the background is read to its end first, so what it read and
    // what follows agree.
    if (!loads_.empty()) settleLoad(splitDocumentPath(op.path).first);
    index(op.path, after);
    changes.push_back({op.path, std::move(before), std::move(after), true});
  }
  notify(changes);
}

}  // namespace quelvo
