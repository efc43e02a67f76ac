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

const Value& argument(const Map& args, std::string_view key) {
  const Value* value = args.find(key);
  if (value == nullptr) {
    throw StoreError("invalid-argument", "Falta el dato \"" + std::string(key) + "\".");
  }
  return *value;
}

// A document path given by the page, normalised and checked.
std::string documentPathArgument(const Value& value) {
  if (!value.isString()) {
    throw StoreError("invalid-argument", "La ruta del documento tiene que ser un texto.");
  }
  std::string path = joinPath(value.asString());
  if (path.empty() || !isDocumentPath(path)) {
    throw StoreError("invalid-argument", "Ruta de documento inválida: " + value.asString());
  }
  checkReadable(path);
  return path;
}

QuerySpec querySpecArgument(const Value& value) {
  QuerySpec spec = decodeQuerySpec(value);
  checkReadable(spec.collection);
  return spec;
}

// Watch ids are the page's own numbers: whole, and small enough to be exact in JavaScript.
int64_t watchIdArgument(const Map& args) {
  const Value& id = argument(args, "id");
  constexpr double kMaxExact = 9007199254740991.0;
  if (!id.isNumber() || std::floor(id.asNumber()) != id.asNumber() ||
      std::fabs(id.asNumber()) > kMaxExact) {
    throw StoreError("invalid-argument", "El número de suscripción tiene que ser un entero.");
  }
  return static_cast<int64_t>(id.asNumber());
}

Value storeGet(CommandContext& context) {
  std::string path = documentPathArgument(argument(context.args, "path"));
  return snapshotToValue(DocSnapshot{path, openStore(context).get(path)});
}

Value storeQuery(CommandContext& context) {
  QuerySpec spec = querySpecArgument(argument(context.args, "spec"));
  return queryResultToValue(toQueryResult(openStore(context).query(spec)));
}

std::string watchPush(int64_t id, Value snapshot) {
  return encodeValue(Map{{"type", "watch"}, {"id", id}, {"snapshot", std::move(snapshot)}});
}

std::string watchErrorPush(int64_t id, const std::exception& error) {
  return encodeValue(Map{{"type", "watchError"}, {"id", id}, {"message", error.what()}});
}

Value storeWatch(CommandContext& context) {
  Store& store = openStore(context);
  int64_t id = watchIdArgument(context.args);
  const Value& target = argument(context.args, "target");
  if (!target.isMap() || target.asMap().size() != 1 ||
      (!target.asMap().contains("path") && !target.asMap().contains("spec"))) {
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
  if (const Value* path = target.asMap().find("path")) {
    end = watchDocument(
        store, documentPathArgument(*path),
        [&page, id](const DocSnapshot& snapshot) {
          page.send(watchPush(id, snapshotToValue(snapshot)));
        },
        onError);
  } else {
    end = watchQuery(
        store, querySpecArgument(*target.asMap().find("spec")),
        [&page, id](const QueryResult& result) {
          page.send(watchPush(id, queryResultToValue(result)));
        },
        onError);
  }
  page.watches.emplace(id, std::move(end));
  return Value();
}

Value storeUnwatch(CommandContext& context) {
  int64_t id = watchIdArgument(context.args);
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
  // None needs a signed-in member: the sign-in screen reads the member list first.
  table.add(Command{"store.get", storeGet, false});
  table.add(Command{"store.query", storeQuery, false});
  table.add(Command{"store.watch", storeWatch, false});
  table.add(Command{"store.unwatch", storeUnwatch, false});
}

}  // namespace quelvo::app
