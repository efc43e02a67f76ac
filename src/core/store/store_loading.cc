// Loading in the background, and lookups while a collection loads: queued collections are read a
// part at a time by loadSome and put in place when they end; a read that needs one whole finishes
// its load first, except a query a declared lookup answers from the backend (see the top of
// store.h), whose rows are kept until the load ends. Single-threaded, like the Store: "in the
// background" means between commands, on the store's own thread.
#include <algorithm>
#include <memory>

#include "core/store/json.h"
#include "core/store/store.h"

namespace quelvo {

void Store::loadInBackground(std::string collectionPath) {
  if (isOnDemand(collectionPath)) return;
  auto it = collections_.find(collectionPath);
  if (it != collections_.end() && it->second->isResident()) return;
  for (const CollectionLoad& load : loads_) {
    if (load.collectionPath() == collectionPath) return;
  }
  std::vector<std::string> fields = indexedFieldsOf(collectionPath);
  loads_.emplace_back(std::move(collectionPath), fields);
}

bool Store::loadSome(std::chrono::microseconds budget) {
  const auto deadline = CollectionLoad::Clock::now() + budget;
  while (!loads_.empty() && CollectionLoad::Clock::now() < deadline) {
    CollectionLoad& load = loads_.front();
    try {
      load.readSome(*backend_, deadline);
      if (!load.done()) break;
      collections_[load.collectionPath()] = finishLoad(load);
    } catch (const std::exception& e) {
      reportFailure("la carga de " + load.collectionPath() + " falló", &e);
    }
    forgetLookedUp(load.collectionPath());
    loads_.pop_front();
  }
  return !loads_.empty();
}

bool Store::isLoading(std::string_view collectionPath) const {
  return std::any_of(loads_.begin(), loads_.end(), [&](const CollectionLoad& load) {
    return load.collectionPath() == collectionPath;
  });
}

std::unique_ptr<Collection> Store::loadWhole(std::string_view collectionPath) const {
  auto queued = std::find_if(loads_.begin(), loads_.end(), [&](const CollectionLoad& load) {
    return load.collectionPath() == collectionPath;
  });
  CollectionLoad fresh{std::string(collectionPath), indexedFieldsOf(collectionPath)};
  CollectionLoad& load = queued != loads_.end() ? *queued : fresh;
  load.readSome(*backend_, std::nullopt);
  std::unique_ptr<Collection> whole = finishLoad(load);
  if (queued != loads_.end()) {
    loads_.erase(queued);
    forgetLookedUp(collectionPath);
  }
  return whole;
}

std::unique_ptr<Collection> Store::finishLoad(CollectionLoad& load) const {
  std::unique_ptr<Collection> collection = load.finish();
  // An index declared while the load was under way.
  for (const std::string& field : indexedFieldsOf(collection->path())) {
    collection->addIndex(field);
  }
  return collection;
}

void Store::settleLoad(std::string_view collectionPath) const {
  for (const CollectionLoad& load : loads_) {
    if (load.collectionPath() != collectionPath) continue;
    collections_[std::string(collectionPath)] = loadWhole(collectionPath);
    return;
  }
}

const Filter* Store::lookupFilter(const QuerySpec& spec) const {
  for (const IndexedField& indexed : indexedFields_) {
    if (indexed.collectionPath != spec.collection ||
        indexed.whileLoading != WhileLoading::kLookUp) {
      continue;
    }
    for (const Filter& filter : spec.filters) {
      if (filter.field == indexed.field && filter.op == "==" && filter.value.isString()) {
        return &filter;
      }
    }
  }
  for (const ContainsLookup& lookup : containsLookups_) {
    if (lookup.collectionPath != spec.collection) continue;
    for (const Filter& filter : spec.filters) {
      if (filter.field == lookup.field && filter.op == "array-contains" &&
          filter.value.isString()) {
        return &filter;
      }
    }
  }
  return nullptr;
}

const Store::LookedUp& Store::lookUp(const QuerySpec& spec, const Filter& filter) const {
  // The collection comes first and no part but the text holds a NUL, so keys never collide.
  std::string key = spec.collection;
  for (std::string_view part : {std::string_view(filter.field), std::string_view(filter.op),
                                std::string_view(filter.value.asString())}) {
    key += '\0';
    key.append(part);
  }
  if (auto kept = lookedUp_.find(key); kept != lookedUp_.end()) return kept->second;
  LookedUp rows;
  const size_t idStart = spec.collection.size() + 1;
  const RowVisitor take = [&](int64_t, std::string_view path, std::string_view data) {
    rows.ids.emplace_back(path.substr(idStart));
    rows.documents.push_back(parseStored(path, data));
    return true;
  };
  if (filter.op == "array-contains") {
    backend_->scanContains(spec.collection, filter.field, filter.value.asString(), take);
  } else {
    backend_->scanEqual(spec.collection, filter.field, filter.value.asString(), take);
  }
  return lookedUp_.emplace(std::move(key), std::move(rows)).first->second;
}

void Store::forgetLookedUp(std::string_view collectionPath) const {
  std::erase_if(lookedUp_, [&](const auto& entry) {
    const std::string& key = entry.first;
    return key.size() > collectionPath.size() && key.starts_with(collectionPath) &&
           key[collectionPath.size()] == '\0';
  });
}

}  // namespace quelvo
