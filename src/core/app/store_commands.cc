// The page's reads of the store: one document, one query, and live subscriptions whose
// deliveries are pushed to the page that asked. What a page may read is decided by the reach of
// the member signed in on it (identity/reach.h), at every answer: a one-shot read it may not make
// is refused; a live read it may not make now (nobody signed in yet, another role) is kept and
// delivers nothing until the page's reach lets it, which is checked after every command; a query
// over a collection the reach reads in part delivers only the documents it may read. Paths the
// reach never names (the PIN records, the audit log, the public links, …) are refused outright.
// Writes are not here: pages write only through domain commands.
#include <cmath>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "core/app/commands.h"
#include "core/base/store_error.h"
#include "core/identity/reach.h"
#include "core/store/json.h"
#include "core/store/paths.h"
#include "core/store/query.h"
#include "core/store/snapshot.h"
#include "core/store/store.h"
#include "core/store/watch.h"

namespace quelvo::app {
namespace {

WireType docSnapshotWireShape() {
  return wire::record("DocSnapshotWire",
                      {wire::field("id", wire::text()), wire::field("path", wire::text()),
                       wire::field("exists", wire::boolean()),
                       wire::field("data", wire::nullable(wire::document()))});
}

WireType queryResultWireShape() {
  return wire::record("QueryResultWire",
                      {wire::field("docs", wire::listOf(docSnapshotWireShape()))});
}

WireType whereOpShape() {
  return wire::named("WhereOp", wire::literals({"==", "!=", "<", "<=", ">", ">=", "array-contains",
                                                "array-contains-any", "in", "not-in"}));
}

WireType queryFilterShape() {
  return wire::record("QueryFilter",
                      {wire::field("field", wire::text()), wire::field("op", whereOpShape()),
                       wire::field("value", wire::value())});
}

WireType orderDirectionShape() {
  return wire::named("OrderDirection", wire::literals({"asc", "desc"}));
}

WireType queryOrderShape() {
  return wire::record("QueryOrder", {wire::field("field", wire::text()),
                                     wire::field("dir", orderDirectionShape())});
}

WireType querySpecShape() {
  return wire::record(
      "QuerySpec",
      {wire::field("collection", wire::text()),
       wire::field("filters", wire::listOf(queryFilterShape())),
       wire::field("orders", wire::listOf(queryOrderShape())),
       wire::optionalField("limit", wire::number()),
       wire::optionalField("limitToLast", wire::boolean())},
      "A query over the documents directly inside one collection (the host evaluates it).");
}

WireType watchTargetShape() {
  return wire::named("WatchTarget",
                     wire::oneOf({wire::record({wire::field("path", wire::text())}),
                                  wire::record({wire::field("spec", querySpecShape())})}));
}

using identity::Reach;
using identity::ReadAccess;

[[noreturn]] void refuseRead(const Reach& reach, ReadAccess access) {
  const bool askSignIn = access == ReadAccess::kNotNow && !reach.signedIn();
  throw StoreError("permission-denied",
                   askSignIn ? identity::kReadSignInMessage : identity::kReadRefusedMessage);
}

// A document path given by the page, normalised and checked for its shape.
std::string documentPathArgument(const std::string& given) {
  std::string path = joinPath(given);
  if (path.empty() || !isDocumentPath(path)) {
    throw StoreError("invalid-argument", "Ruta de documento inválida: " + given);
  }
  return path;
}

Reach readerOf(const Store& store, const identity::PageSession& page) {
  return Reach::ofMember(store, page.memberId);
}

// What `reach` sees of the document `snapshot`; nothing when it may not see it.
std::optional<DocSnapshot> visibleDocument(const Store& store, const Reach& reach,
                                           const DocSnapshot& snapshot) {
  switch (identity::documentPathAccess(reach, snapshot.path)) {
    case ReadAccess::kNothingThere:
      return DocSnapshot{snapshot.path, nullptr};
    case ReadAccess::kWhole:
      return snapshot;
    case ReadAccess::kEachDocument:
      if (snapshot.data == nullptr ||
          identity::readsDocument(store, reach, parentPath(snapshot.path), snapshot.id(),
                                  *snapshot.data)) {
        return snapshot;
      }
      return std::nullopt;
    case ReadAccess::kNever:
    case ReadAccess::kNotNow:
      break;
  }
  return std::nullopt;
}

// What `reach` sees of the result of a query over `collection`; nothing when it may not read
// that collection.
std::optional<QueryResult> visibleResult(const Store& store, const Reach& reach,
                                         const std::string& collection, const QueryResult& result) {
  switch (identity::collectionAccess(reach, collection)) {
    case ReadAccess::kNothingThere:
      return QueryResult{};
    case ReadAccess::kWhole:
      return result;
    case ReadAccess::kEachDocument: {
      QueryResult visible;
      for (const DocSnapshot& doc : result.docs) {
        if (identity::readsDocument(store, reach, collection, doc.id(), *doc.data)) {
          visible.docs.push_back(doc);
        }
      }
      return visible;
    }
    case ReadAccess::kNever:
    case ReadAccess::kNotNow:
      break;
  }
  return std::nullopt;
}

struct GetArgs {
  std::string path;
};

struct QueryArgs {
  QuerySpec spec;
};

// Watch ids are the page's own numbers: whole, and small enough to be exact in JavaScript.
struct WatchArgs {
  int64_t id = 0;
  Map target;  // {path} or {spec}
};

struct UnwatchArgs {
  int64_t id = 0;
};

constexpr char kWatchIdRefusal[] = "El número de suscripción tiene que ser un entero.";

Value storeGet(CommandContext& context, const GetArgs& args) {
  const std::string path = documentPathArgument(args.path);
  Store& store = context.store();
  const Reach reach = readerOf(store, context.page);
  const ReadAccess access = identity::documentPathAccess(reach, path);
  if (access == ReadAccess::kNever || access == ReadAccess::kNotNow) refuseRead(reach, access);
  if (access == ReadAccess::kNothingThere) return snapshotToValue(DocSnapshot{path, nullptr});
  const std::optional<DocSnapshot> visible =
      visibleDocument(store, reach, DocSnapshot{path, store.get(path)});
  if (!visible) refuseRead(reach, ReadAccess::kNotNow);
  return snapshotToValue(*visible);
}

Value storeQuery(CommandContext& context, const QueryArgs& args) {
  Store& store = context.store();
  const Reach reach = readerOf(store, context.page);
  const ReadAccess access = identity::collectionAccess(reach, args.spec.collection);
  if (access == ReadAccess::kNever || access == ReadAccess::kNotNow) refuseRead(reach, access);
  if (access == ReadAccess::kNothingThere) return queryResultToValue(QueryResult{});
  const QueryResult found = toQueryResult(store.query(args.spec));
  return queryResultToValue(*visibleResult(store, reach, args.spec.collection, found));
}

std::string watchPush(int64_t id, Value snapshot) {
  return encodeValue(Map{{"type", "watch"}, {"id", id}, {"snapshot", std::move(snapshot)}});
}

std::string watchErrorPush(int64_t id, const std::exception& error) {
  return encodeValue(Map{{"type", "watchError"}, {"id", id}, {"message", error.what()}});
}

// One live read of a page. Its store subscription is made once the page's reach may read the
// target (at once for most reads); every delivery, and every change of the page's reach, sends
// the page what that reach sees of the last result, unless the page has it already.
class LiveRead : public std::enable_shared_from_this<LiveRead> {
 public:
  LiveRead(Store& store, identity::PageSession& page, int64_t id, std::string documentPath,
           std::optional<QuerySpec> spec)
      : store_(store),
        page_(page),
        id_(id),
        documentPath_(std::move(documentPath)),
        spec_(std::move(spec)) {}

  void end() {
    ended_ = true;
    if (auto stop = std::move(stop_)) stop();
    stop_ = nullptr;
  }

  // Subscribes when the page's reach now reads the target, then sends what it sees, if changed.
  // Never throws: a failure goes to the page as a watchError push.
  void refresh() {
    if (ended_) return;
    try {
      const Reach reach = readerOf(store_, page_);
      if (stop_) {
        sendVisible(reach);
      } else if (access(reach) != ReadAccess::kNotNow) {
        subscribe();  // its first delivery follows through the store's queue
      }
    } catch (const std::exception& error) {
      page_.send(watchErrorPush(id_, error));
    }
  }

 private:
  ReadAccess access(const Reach& reach) const {
    return spec_ ? identity::collectionAccess(reach, spec_->collection)
                 : identity::documentPathAccess(reach, documentPath_);
  }

  void subscribe() {
    std::weak_ptr<LiveRead> self = weak_from_this();
    identity::PageSession& page = page_;
    const int64_t id = id_;
    auto onError = [&page, id](const std::exception& error) {
      page.send(watchErrorPush(id, error));
    };
    if (spec_) {
      stop_ = watchQuery(
          store_, *spec_,
          [self](const QueryResult& result) {
            if (auto live = self.lock()) live->heard(nullptr, &result);
          },
          onError);
    } else {
      stop_ = watchDocument(
          store_, documentPath_,
          [self](const DocSnapshot& snapshot) {
            if (auto live = self.lock()) live->heard(&snapshot, nullptr);
          },
          onError);
    }
  }

  // Throws what sending throws: the store's watch turns it into a watchError push.
  void heard(const DocSnapshot* snapshot, const QueryResult* result) {
    if (snapshot != nullptr) lastDocument_ = *snapshot;
    if (result != nullptr) lastResult_ = *result;
    hasHeard_ = true;
    sendVisible(readerOf(store_, page_));
  }

  void sendVisible(const Reach& reach) {
    if (!hasHeard_ || ended_) return;
    std::optional<Value> visible;
    if (spec_) {
      if (auto docs = visibleResult(store_, reach, spec_->collection, lastResult_)) {
        visible = queryResultToValue(*docs);
      }
    } else if (auto doc = visibleDocument(store_, reach, lastDocument_)) {
      visible = snapshotToValue(*doc);
    }
    if (!visible) return;  // kept until the page's reach reads it
    std::string push = watchPush(id_, std::move(*visible));
    const size_t hash = std::hash<std::string>{}(push);
    if (hasSent_ && hash == lastSentHash_) return;
    page_.send(push);
    hasSent_ = true;
    lastSentHash_ = hash;
  }

  Store& store_;
  identity::PageSession& page_;
  const int64_t id_;
  const std::string documentPath_;
  const std::optional<QuerySpec> spec_;
  WatchEnd stop_;
  bool ended_ = false;
  bool hasHeard_ = false;
  DocSnapshot lastDocument_;
  QueryResult lastResult_;
  bool hasSent_ = false;
  size_t lastSentHash_ = 0;
};

Value storeWatch(CommandContext& context, const WatchArgs& args) {
  Store& store = context.store();
  const int64_t id = args.id;
  const Map& target = args.target;
  if (target.size() != 1 || (!target.contains("path") && !target.contains("spec"))) {
    throw StoreError("invalid-argument",
                     "La suscripción tiene que indicar un documento (path) o una consulta "
                     "(spec).");
  }
  identity::PageSession& page = context.page;
  if (page.watches.contains(id)) {
    throw StoreError("invalid-argument",
                     "Ya hay una suscripción con el número " + std::to_string(id) + ".");
  }
  if (page.watches.size() >= kMaxWatchesPerPage) {
    throw StoreError("resource-exhausted",
                     "Esta ventana tiene demasiadas lecturas abiertas (hasta " +
                         std::to_string(kMaxWatchesPerPage) + "). Volvé a abrir la pantalla.");
  }

  std::string documentPath;
  std::optional<QuerySpec> spec;
  ReadAccess access;
  const Reach reach = readerOf(store, page);
  if (const Value* path = target.find("path")) {
    if (!path->isString()) {
      throw StoreError("invalid-argument", "La ruta del documento tiene que ser un texto.");
    }
    documentPath = documentPathArgument(path->asString());
    access = identity::documentPathAccess(reach, documentPath);
  } else {
    spec = decodeQuerySpec(*target.find("spec"));
    access = identity::collectionAccess(reach, spec->collection);
  }
  if (access == ReadAccess::kNever) refuseRead(reach, access);

  // The page outlives its subscriptions: it ends them all when it reloads or goes away.
  auto live = std::make_shared<LiveRead>(store, page, id, std::move(documentPath), std::move(spec));
  page.watches.emplace(id, [live] { live->end(); });
  page.rereads.emplace(id, [live] { live->refresh(); });
  page.readerKey = reach.key();
  live->refresh();
  return Value();
}

Value storeUnwatch(CommandContext& context, const UnwatchArgs& args) {
  const int64_t id = args.id;
  auto it = context.page.watches.find(id);
  if (it == context.page.watches.end()) {
    throw StoreError("invalid-argument",
                     "No hay ninguna suscripción con el número " + std::to_string(id) + ".");
  }
  auto end = std::move(it->second);
  context.page.watches.erase(it);
  context.page.rereads.erase(id);
  if (end) end();
  return Value();
}

void refreshPage(const Store& store, identity::PageSession& page) {
  if (page.rereads.empty()) return;
  std::string key;
  try {
    key = readerOf(store, page).key();
  } catch (const std::exception& error) {
    std::cerr << "quelvo: no pude ver quién está en la ventana: " << error.what() << '\n';
    return;
  }
  if (key == page.readerKey) return;
  page.readerKey = std::move(key);
  // A copy: a delivery may end subscriptions of the page.
  auto rereads = page.rereads;
  for (auto& [id, reread] : rereads) reread();
}

}  // namespace

void refreshLiveReads(Services& services, identity::PageSession& caller) {
  if (!services.store) return;
  refreshPage(*services.store, caller);
  for (identity::PageSession* page : services.pages) {
    if (page != &caller) refreshPage(*services.store, *page);
  }
}

void addStoreCommands(CommandTable& table) {
  // Anyone may ask: the sign-in screen reads the practice's name first. What each page is
  // answered is its reach's.
  table.add(Row<GetArgs>{
      .name = "store.get",
      .result = docSnapshotWireShape(),
      .access = Access::anyone(),
      .args = {Arg<GetArgs>("path", &GetArgs::path)
                   .refusal("La ruta del documento tiene que ser un texto.")},
      .run = storeGet,
  });
  table.add(Row<QueryArgs>{
      .name = "store.query",
      .result = queryResultWireShape(),
      .access = Access::anyone(),
      .args = {Arg<QueryArgs>("spec", &QueryArgs::spec, ArgKind::kObject,
                              [](const Value& value) {
                                return std::optional<QuerySpec>(decodeQuerySpec(value));
                              })
                   .shape(querySpecShape())},
      .run = storeQuery,
  });
  table.add(Row<WatchArgs>{
      .name = "store.watch",
      .result = wire::null(),
      .access = Access::anyone(),
      .args = {Arg<WatchArgs>("id", &WatchArgs::id).refusal(kWatchIdRefusal),
               Arg<WatchArgs>("target", &WatchArgs::target)
                   .shape(watchTargetShape())
                   .refusal("La suscripción tiene que indicar un documento (path) o una consulta "
                            "(spec).")},
      .run = storeWatch,
  });
  table.add(Row<UnwatchArgs>{
      .name = "store.unwatch",
      .result = wire::null(),
      .access = Access::anyone(),
      .args = {Arg<UnwatchArgs>("id", &UnwatchArgs::id).refusal(kWatchIdRefusal)},
      .run = storeUnwatch,
  });
}

}  // namespace quelvo::app
