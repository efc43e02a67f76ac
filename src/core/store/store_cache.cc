// What the store holds in memory, and reads answered from it: a collection is resident (every
// document in memory) once listed, queried or loaded in the background, a read by id of one
// that is not keeps what the backend answered, and collections served on demand are never held
// but for what a section read of them. Memory only mirrors the backend, which holds every
// committed document. Single-threaded, like the Store; reads fill memory, hence its mutability.
#include <algorithm>
#include <memory>
#include <unordered_map>

#include "core/store/json.h"
#include "core/store/store.h"

namespace quelvo {
namespace {

// The first filter of `spec` that only a document holding its text operand can pass.
const Filter* textFilter(const QuerySpec& spec) {
  for (const Filter& filter : spec.filters) {
    if ((filter.op == "==" || filter.op == "array-contains") && filter.value.isString()) {
      return &filter;
    }
  }
  return nullptr;
}

}  // namespace

DocumentPtr Store::readStored(std::string_view path) const {
  DocumentPtr document;
  backend_->read(path, [&](std::string_view data) { document = parseStored(path, data); });
  return document;
}

bool Store::knows(std::string_view path, DocumentPtr& out) const {
  auto [collectionPath, id] = splitDocumentPath(path);
  if (isOnDemand(collectionPath)) {
    if (!inSection_) return false;
    // Within a section nothing but the section writes, so what it read stays true until it
    // ends: a transaction's read of a slot lock is not repeated by its commit.
    auto it = sectionReads_.find(path);
    if (it == sectionReads_.end()) return false;
    out = it->second;
    return true;
  }
  auto it = collections_.find(collectionPath);
  if (it == collections_.end() || !(it->second->holds(id) || it->second->isResident())) {
    return false;
  }
  out = it->second->find(id);
  return true;
}

void Store::keepRead(std::string_view path, const DocumentPtr& document) const {
  auto [collectionPath, id] = splitDocumentPath(path);
  if (isOnDemand(collectionPath)) {
    if (inSection_) sectionReads_[std::string(path)] = document;
    return;
  }
  // Kept so the next read of it is a lookup; a collection that is not resident only caches.
  if (!document) return;
  auto it = collections_.find(collectionPath);
  if (it == collections_.end()) {
    it = collections_
             .emplace(std::string(collectionPath),
                      std::make_unique<Collection>(std::string(collectionPath)))
             .first;
  }
  it->second->put(id, document);
}

DocumentPtr Store::held(std::string_view path) const {
  auto [collectionPath, id] = splitDocumentPath(path);
  auto it = collections_.find(collectionPath);
  if (it == collections_.end()) return nullptr;
  if (it->second->holds(id) || it->second->isResident()) return it->second->find(id);
  return nullptr;
}

void Store::index(const std::string& path, DocumentPtr document) {
  auto [collectionPath, id] = splitDocumentPath(path);
  if (isOnDemand(collectionPath)) return;
  auto it = collections_.find(collectionPath);
  if (it == collections_.end()) {
    if (!document) return;
    it = collections_
             .emplace(std::string(collectionPath),
                      std::make_unique<Collection>(std::string(collectionPath)))
             .first;
  }
  if (document) {
    it->second->put(id, std::move(document));
  } else {
    it->second->erase(id);
  }
}

DocumentPtr Store::get(std::string_view path) const {
  DocumentPtr document;
  if (knows(path, document)) return document;
  document = readStored(path);
  keepRead(path, document);
  return document;
}

std::vector<DocumentPtr> Store::getMany(const std::vector<std::string>& paths) const {
  std::vector<DocumentPtr> out(paths.size());
  std::vector<std::string> wanted;
  for (size_t i = 0; i < paths.size(); ++i) {
    if (!knows(paths[i], out[i])) wanted.push_back(paths[i]);
  }
  if (wanted.empty()) return out;
  std::unordered_map<std::string, DocumentPtr> found;
  backend_->readMany(wanted, [&](std::string_view path, std::string_view data) {
    found[std::string(path)] = parseStored(path, data);
  });
  for (const std::string& path : wanted) {
    auto it = found.find(path);
    keepRead(path, it != found.end() ? it->second : nullptr);
  }
  for (size_t i = 0; i < paths.size(); ++i) {
    if (auto it = found.find(paths[i]); it != found.end()) out[i] = it->second;
  }
  return out;
}

const Collection& Store::wholeCollection(std::string_view collectionPath,
                                         std::unique_ptr<Collection>& scratch) const {
  if (isOnDemand(collectionPath)) {
    scratch = loadWhole(collectionPath);
    return *scratch;
  }
  auto it = collections_.find(collectionPath);
  if (it != collections_.end() && it->second->isResident()) return *it->second;
  // What a collection that is not resident caches is dropped: the load reads it all again.
  std::unique_ptr<Collection> whole = loadWhole(collectionPath);
  if (it == collections_.end()) {
    it = collections_.emplace(std::string(collectionPath), std::move(whole)).first;
  } else {
    it->second = std::move(whole);
  }
  return *it->second;
}

std::vector<ListedDoc> Store::list(std::string_view collectionPath) const {
  std::unique_ptr<Collection> scratch;
  const Collection& collection = wholeCollection(collectionPath, scratch);
  std::vector<ListedDoc> out;
  out.reserve(collection.size());
  collection.forEach([&](std::string_view id, const DocumentPtr& document) {
    out.push_back({std::string(id), childPath(collectionPath, id), document});
  });
  return out;
}

void Store::forEachIn(
    std::string_view collectionPath,
    const std::function<void(std::string_view id, const DocumentPtr& document)>& visit) const {
  std::unique_ptr<Collection> scratch;
  wholeCollection(collectionPath, scratch).forEach(visit);
}

std::vector<ListedDoc> Store::query(const QuerySpec& spec) const {
  std::vector<QueryCandidate> candidates;
  std::vector<DocumentPtr> documents;
  // Candidates only narrow the scan: evaluateQuery filters and sorts them fully, so the result
  // does not depend on where they came from or in which order.
  std::unique_ptr<Collection> scratch;
  // A collection still loading answers from the backend's lookup (see the top of store.h).
  if (const Filter* filter = isLoading(spec.collection) ? lookupFilter(spec) : nullptr) {
    const LookedUp& rows = lookUp(spec, *filter);
    documents = rows.documents;
    candidates.reserve(rows.ids.size());
    for (size_t i = 0; i < rows.ids.size(); ++i) {
      candidates.push_back({rows.ids[i], documents[i].get()});
    }
  } else {
    const Collection& collection = wholeCollection(spec.collection, scratch);
    auto take = [&](std::string_view id, DocumentPtr document) {
      candidates.push_back({id, document.get()});
      documents.push_back(std::move(document));
    };
    if (const FieldIndex::Ids* group = narrowestGroup(collection.indexes(), spec)) {
      candidates.reserve(group->size());
      documents.reserve(group->size());
      for (const std::string& id : *group) {
        if (DocumentPtr document = collection.find(id)) take(id, std::move(document));
      }
    } else if (const Filter* filter = textFilter(spec)) {
      collection.forEachMayHold(filter->value.asString(), take);
    } else {
      candidates.reserve(collection.size());
      documents.reserve(collection.size());
      collection.forEach(take);
    }
  }
  std::vector<size_t> result = evaluateQuery(spec, candidates);
  std::vector<ListedDoc> out;
  out.reserve(result.size());
  for (size_t i : result) {
    out.push_back({std::string(candidates[i].id), childPath(spec.collection, candidates[i].id),
                   documents[i]});
  }
  return out;
}

void Store::scanStored(std::string_view collectionPath, std::string_view after,
                       const RowVisitor& visit) const {
  backend_->scan(collectionPath, after, visit);
}

std::vector<std::string> Store::allUnder(std::string_view path) const {
  std::string prefix(path);
  if (prefix.empty() || prefix.back() != '/') prefix += '/';
  // The backend holds every committed document, whatever memory holds.
  return backend_->pathsUnder(prefix);
}

}  // namespace quelvo
