#include "core/store/watch.h"

#include <iostream>
#include <memory>
#include <stdexcept>
#include <utility>

#include "core/store/json.h"

namespace quelvo {
namespace {

// What a missing document's key is: no document encodes to it.
constexpr std::string_view kMissingKey = "\xE2\x88\x85";  // U+2205

// A change wakes the subscription when it is the watched path or lies directly inside it.
bool touches(const std::vector<Change>& changes, std::string_view watched) {
  for (const Change& change : changes) {
    std::string_view path = change.path;
    if (path == watched) return true;
    size_t slash = path.rfind('/');
    std::string_view parent = slash == std::string_view::npos ? "" : path.substr(0, slash);
    if (parent == watched) return true;
  }
  return false;
}

// The parts every subscription shares: the active flag, the last key delivered, the error
// callback and the store listener. `Target` supplies evaluate(): the new result, a cheap test
// of whether it is the same objects as last time, its key and the delivery.
template <typename Target>
class Subscription : public std::enable_shared_from_this<Subscription<Target>> {
 public:
  Subscription(Store& store, Target target, WatchErrorCallback onError)
      : store_(store), target_(std::move(target)), onError_(std::move(onError)) {}

  WatchEnd start() {
    std::shared_ptr<Subscription> self = this->shared_from_this();
    unsubscribe_ = store_.subscribe([self](const std::vector<Change>& changes) {
      if (touches(changes, self->target_.watchedPath())) self->evaluate();
    });
    // The first delivery waits for the work in progress, like every deferred task.
    store_.defer([self] { self->evaluate(); });
    return [self] { self->end(); };
  }

  void evaluate() {
    if (!active_) return;
    try {
      auto result = target_.read(store_);
      if (delivered_ && target_.sameAsLast(result)) return;
      std::string key = target_.key(result);
      target_.remember(result);
      if (delivered_ && key == lastKey_) return;
      lastKey_ = std::move(key);
      delivered_ = true;
      target_.deliver(result);
    } catch (const std::exception& e) {
      fail(e);
    } catch (...) {
      fail(std::runtime_error("Ocurrió un error"));
    }
  }

 private:
  void end() {
    active_ = false;
    if (unsubscribe_) std::exchange(unsubscribe_, nullptr)();
  }

  // The store's notify must never see a subscription's failure, not even the error callback's.
  void fail(const std::exception& error) {
    if (!onError_) return;
    try {
      onError_(error);
    } catch (const std::exception& e) {
      std::cerr << "quelvo: el aviso de error de una suscripción falló: " << e.what() << '\n';
    } catch (...) {
      std::cerr << "quelvo: el aviso de error de una suscripción falló\n";
    }
  }

  Store& store_;
  Target target_;
  WatchErrorCallback onError_;
  std::function<void()> unsubscribe_;
  bool active_ = true;
  bool delivered_ = false;
  std::string lastKey_;
};

class DocumentTarget {
 public:
  DocumentTarget(std::string path, DocumentCallback next)
      : path_(std::move(path)), next_(std::move(next)) {}

  std::string_view watchedPath() const { return path_; }
  DocumentPtr read(Store& store) const { return store.get(path_); }
  // The same shared document (or still none) has the same key.
  bool sameAsLast(const DocumentPtr& document) const { return document == last_; }
  std::string key(const DocumentPtr& document) const {
    return document ? encodeDocument(*document) : std::string(kMissingKey);
  }
  void remember(const DocumentPtr& document) { last_ = document; }
  void deliver(const DocumentPtr& document) const { next_(DocSnapshot{path_, document}); }

 private:
  std::string path_;
  DocumentCallback next_;
  DocumentPtr last_;
};

class QueryTarget {
 public:
  QueryTarget(QuerySpec spec, QueryCallback next)
      : spec_(std::move(spec)), next_(std::move(next)) {}

  std::string_view watchedPath() const { return spec_.collection; }
  std::vector<ListedDoc> read(Store& store) const { return store.query(spec_); }
  bool sameAsLast(const std::vector<ListedDoc>& docs) const {
    if (docs.size() != last_.size()) return false;
    for (size_t i = 0; i < docs.size(); ++i) {
      if (docs[i].data != last_[i].data || docs[i].path != last_[i].path) return false;
    }
    return true;
  }
  // [[path, document], …]
  std::string key(const std::vector<ListedDoc>& docs) const {
    std::string out = "[";
    for (size_t i = 0; i < docs.size(); ++i) {
      if (i > 0) out += ',';
      out += '[';
      appendEncoded(Value(docs[i].path), out);
      out += ',';
      out += encodeDocument(*docs[i].data);
      out += ']';
    }
    out += ']';
    return out;
  }
  void remember(const std::vector<ListedDoc>& docs) { last_ = docs; }
  void deliver(const std::vector<ListedDoc>& docs) const { next_(toQueryResult(docs)); }

 private:
  QuerySpec spec_;
  QueryCallback next_;
  std::vector<ListedDoc> last_;
};

}  // namespace

WatchEnd watchDocument(Store& store, std::string path, DocumentCallback next,
                       WatchErrorCallback onError) {
  auto subscription = std::make_shared<Subscription<DocumentTarget>>(
      store, DocumentTarget(std::move(path), std::move(next)), std::move(onError));
  return subscription->start();
}

WatchEnd watchQuery(Store& store, QuerySpec spec, QueryCallback next, WatchErrorCallback onError) {
  auto subscription = std::make_shared<Subscription<QueryTarget>>(
      store, QueryTarget(std::move(spec), std::move(next)), std::move(onError));
  return subscription->start();
}

}  // namespace quelvo
