// The store's opening and declarations: the backend it reads from, the collections served on
// demand, the equality indexes and contains lookups kept for it, and how a background failure is
// reported. Kept across `open`, declarations apply to collections resident now and to those made
// later. Single-threaded, like the Store.
#include "core/store/store.h"

#include <iostream>

namespace quelvo {

Store::Store(const Clock& clock)
    : clock_(clock), backend_(&defaultBackend_), self_(std::make_shared<Store*>(this)) {}

Store::~Store() = default;

void Store::open(StoreBackend& backend) {
  ready_ = false;
  collections_.clear();
  loads_.clear();
  lookedUp_.clear();
  backend_ = &backend;
  backend.check();
  ready_ = true;
  for (const IndexedField& indexed : indexedFields_) keepLookup(indexed);
  for (const ContainsLookup& lookup : containsLookups_) keepContainsLookup(lookup);
}

bool Store::isOnDemand(std::string_view collectionPath) const {
  for (const std::string& pattern : onDemandPatterns_) {
    if (matchesPathPattern(collectionPath, pattern)) return true;
  }
  return false;
}

void Store::serveOnDemand(std::string pattern) {
  std::erase_if(collections_,
                [&](const auto& entry) { return matchesPathPattern(entry.first, pattern); });
  std::erase_if(loads_, [&](const CollectionLoad& load) {
    if (!matchesPathPattern(load.collectionPath(), pattern)) return false;
    forgetLookedUp(load.collectionPath());
    return true;
  });
  onDemandPatterns_.push_back(std::move(pattern));
}

std::vector<std::string> Store::indexedFieldsOf(std::string_view collectionPath) const {
  std::vector<std::string> fields;
  for (const IndexedField& indexed : indexedFields_) {
    if (indexed.collectionPath == collectionPath) fields.push_back(indexed.field);
  }
  return fields;
}

void Store::addEqualityIndex(std::string collectionPath, std::string field,
                             WhileLoading whileLoading) {
  for (const IndexedField& declared : indexedFields_) {
    if (declared.collectionPath == collectionPath && declared.field == field) return;
  }
  auto it = collections_.find(collectionPath);
  if (it != collections_.end() && it->second->isResident()) it->second->addIndex(field);
  indexedFields_.push_back({std::move(collectionPath), std::move(field), whileLoading});
  if (ready_) keepLookup(indexedFields_.back());
}

void Store::addContainsLookup(std::string collectionPath, std::string field) {
  for (const ContainsLookup& declared : containsLookups_) {
    if (declared.collectionPath == collectionPath && declared.field == field) return;
  }
  containsLookups_.push_back({std::move(collectionPath), std::move(field)});
  if (ready_) keepContainsLookup(containsLookups_.back());
}

void Store::keepContainsLookup(const ContainsLookup& lookup) {
  // As for keepLookup: without it the search reads the collection, with the same answers.
  try {
    backend_->keepContainsLookup(lookup.collectionPath, lookup.field);
  } catch (const std::exception& e) {
    reportFailure("no se pudo preparar la búsqueda por " + lookup.field, &e);
  }
}

void Store::keepLookup(const IndexedField& indexed) {
  if (indexed.whileLoading != WhileLoading::kLookUp) return;
  // Without it the lookup reads the collection instead: slower, with the same answers, so a
  // failure to make it (a full disk, say) does not keep the store from opening.
  try {
    backend_->keepLookup(indexed.collectionPath, indexed.field);
  } catch (const std::exception& e) {
    reportFailure("no se pudo preparar la búsqueda por " + indexed.field, &e);
  }
}

void Store::reportFailure(const std::string& what, const std::exception* error) {
  std::cerr << "quelvo: " << what << ": "
            << (error != nullptr ? error->what() : "error desconocido") << '\n';
}

}  // namespace quelvo
