// The page's reads of the store: one document, one query, and live subscriptions whose
// deliveries are pushed to the page that asked. Nothing under `_auth` (the PIN hashes) is ever
// readable from a page. Writes are not here: pages write only through domain commands.
#include <cmath>
#include <string>

#include "core/app/commands.h"
#include "core/store/json.h"
#include "core/store/paths.h"
#include "core/store/query.h"
#include "core/store/snapshot.h"
#include "core/store/store.h"
#include "core/store/store_error.h"
#include "core/store/watch.h"

namespace quelvo::app {
namespace {

// Refuses any path whose first segment is `_auth`.
void checkReadable(std::string_view normalizedPath) {
  std::string_view first = normalizedPath.substr(0, normalizedPath.find('/'));
  if (first == "_auth") {
    throw StoreError("permission-denied", "No tenés permiso para leer esos datos.");
  }
}

// A document path given by the page, normalised and checked.
std::string documentPathArgument(const std::string& given) {
  std::string path = joinPath(given);
  if (path.empty() || !isDocumentPath(path)) {
    throw StoreError("invalid-argument", "Ruta de documento inválida: " + given);
  }
  checkReadable(path);
  return path;
}

QuerySpec querySpecArgument(const Value& value) {
  QuerySpec spec = decodeQuerySpec(value);
  checkReadable(spec.collection);
  return spec;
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
  std::string path = documentPathArgument(args.path);
  return snapshotToValue(DocSnapshot{path, context.store().get(path)});
}

Value storeQuery(CommandContext& context, const QueryArgs& args) {
  checkReadable(args.spec.collection);
  return queryResultToValue(toQueryResult(context.store().query(args.spec)));
}

std::string watchPush(int64_t id, Value snapshot) {
  return encodeValue(Map{{"type", "watch"}, {"id", id}, {"snapshot", std::move(snapshot)}});
}

std::string watchErrorPush(int64_t id, const std::exception& error) {
  return encodeValue(Map{{"type", "watchError"}, {"id", id}, {"message", error.what()}});
}

Value storeWatch(CommandContext& context, const WatchArgs& args) {
  Store& store = context.store();
  const int64_t id = args.id;
  const Map& target = args.target;
  if (target.size() != 1 || (!target.contains("path") && !target.contains("spec"))) {
    throw StoreError("invalid-argument",
                     "La suscripción tiene que indicar un documento (path) o una consulta "
                     "(spec).");
  }
  if (context.page.watches.contains(id)) {
    throw StoreError("invalid-argument",
                     "Ya hay una suscripción con el número " + std::to_string(id) + ".");
  }

  // The page outlives its subscriptions: it ends them all when it reloads or goes away.
  identity::PageSession& page = context.page;
  auto onError = [&page, id](const std::exception& error) { page.send(watchErrorPush(id, error)); };
  WatchEnd end;
  if (const Value* path = target.find("path")) {
    if (!path->isString()) {
      throw StoreError("invalid-argument", "La ruta del documento tiene que ser un texto.");
    }
    end = watchDocument(
        store, documentPathArgument(path->asString()),
        [&page, id](const DocSnapshot& snapshot) {
          page.send(watchPush(id, snapshotToValue(snapshot)));
        },
        onError);
  } else {
    end = watchQuery(
        store, querySpecArgument(*target.find("spec")),
        [&page, id](const QueryResult& result) {
          page.send(watchPush(id, queryResultToValue(result)));
        },
        onError);
  }
  page.watches.emplace(id, std::move(end));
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
  if (end) end();
  return Value();
}

}  // namespace

void addStoreCommands(CommandTable& table) {
  // Anyone may read: the sign-in screen reads the member list first. `_auth` stays unreadable.
  table.add(Row<GetArgs>{
      .name = "store.get",
      .access = Access::anyone(),
      .args = {Arg<GetArgs>("path", &GetArgs::path)
                   .refusal("La ruta del documento tiene que ser un texto.")},
      .run = storeGet,
  });
  table.add(Row<QueryArgs>{
      .name = "store.query",
      .access = Access::anyone(),
      .args = {{"spec", &QueryArgs::spec, ArgKind::kObject,
                [](const Value& value) {
                  return std::optional<QuerySpec>(decodeQuerySpec(value));
                }}},
      .run = storeQuery,
  });
  table.add(Row<WatchArgs>{
      .name = "store.watch",
      .access = Access::anyone(),
      .args = {Arg<WatchArgs>("id", &WatchArgs::id).refusal(kWatchIdRefusal),
               Arg<WatchArgs>("target", &WatchArgs::target)
                   .refusal("La suscripción tiene que indicar un documento (path) o una consulta "
                            "(spec).")},
      .run = storeWatch,
  });
  table.add(Row<UnwatchArgs>{
      .name = "store.unwatch",
      .access = Access::anyone(),
      .args = {Arg<UnwatchArgs>("id", &UnwatchArgs::id).refusal(kWatchIdRefusal)},
      .run = storeUnwatch,
  });
}

}  // namespace quelvo::app
