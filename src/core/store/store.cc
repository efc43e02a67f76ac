#include "core/store/store.h"

#include <algorithm>
#include <chrono>
#include <iostream>
#include <span>
#include <stdexcept>
#include <thread>

#include "core/base/random_ids.h"
#include "core/base/store_error.h"
#include "core/store/json.h"
#include "core/store/write_apply.h"

namespace quelvo {

// ---- Write ----

Write Write::create(std::string path, Map data) {
  Write w;
  w.kind = Kind::kCreate;
  w.path = std::move(path);
  w.data = std::make_shared<const Document>(std::move(data));
  return w;
}

Write Write::createAtNewPath(std::string path, Map data) {
  Write w = create(std::move(path), std::move(data));
  w.knownNew = true;
  return w;
}

Write Write::set(std::string path, Map data, bool merge) {
  Write w;
  w.kind = Kind::kSet;
  w.path = std::move(path);
  w.data = std::make_shared<const Document>(std::move(data));
  w.merge = merge;
  return w;
}

Write Write::update(std::string path, std::vector<FieldUpdate> fields) {
  Write w;
  w.kind = Kind::kUpdate;
  w.path = std::move(path);
  w.fields = std::move(fields);
  return w;
}

Write Write::updateFields(std::string path, const Map& fieldPaths) {
  return update(std::move(path), splitFieldPaths(fieldPaths));
}

Write Write::remove(std::string path) {
  Write w;
  w.kind = Kind::kDelete;
  w.path = std::move(path);
  return w;
}

namespace {

// A normalised document path split at its last "/": collection path and id. A one-segment path
// lies in the root collection "".
std::pair<std::string_view, std::string_view> splitDocumentPath(std::string_view path) {
  size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return {std::string_view(), path};
  return {path.substr(0, slash), path.substr(slash + 1)};
}

std::string childPath(std::string_view collection, std::string_view id) {
  std::string path;
  path.reserve(collection.size() + 1 + id.size());
  path.append(collection);
  if (!collection.empty()) path += '/';
  path.append(id);
  return path;
}

void reportFailure(const std::string& what, const std::exception* error) {
  std::cerr << "quelvo: " << what << ": "
            << (error != nullptr ? error->what() : "error desconocido") << '\n';
}

// The write's data as stored: shared as it is when nothing in it needs resolving.
DocumentPtr resolvedData(const Write& write, const Timestamp& now) {
  if (!holdsTransform(*write.data)) return write.data;
  return std::make_shared<const Document>(resolveMap(*write.data, now));
}

// What one write makes of the document it finds (null: none, or deleted).
DocumentPtr resolveWrite(const Write& write, const DocumentPtr& existing, const Timestamp& now) {
  switch (write.kind) {
    case Write::Kind::kCreate:
      if (existing) {
        throw StoreError(StoreError::kAlreadyExistsOnCreate,
                         "El documento ya existe: " + write.path);
      }
      return resolvedData(write, now);
    case Write::Kind::kSet:
      if (write.merge && existing) {
        Document merged = *existing;
        mergeInto(merged, *write.data, now);
        return std::make_shared<const Document>(std::move(merged));
      }
      return resolvedData(write, now);
    case Write::Kind::kUpdate: {
      if (!existing) {
        throw StoreError(StoreError::kMissingOnUpdate,
                         "No existe el documento a actualizar: " + write.path);
      }
      Document updated = *existing;
      for (const FieldUpdate& field : write.fields) {
        applyAtPath(updated, field.names, field.value, now);
      }
      return std::make_shared<const Document>(std::move(updated));
    }
    case Write::Kind::kDelete:
      return nullptr;
  }
  return nullptr;
}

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

// The paths a commit writes, in the order they were first written, each with the committed
// document (`before`) and what the writes so far make of it (`after`).
class Store::Overlay {
 public:
  struct Entry {
    std::string path;
    DocumentPtr before;
    DocumentPtr after;
    Op::Held held = Op::Held::kUnknown;  // what memory held there, for the backend to check
  };

  // Room for `capacity` entries to begin with (a companion's writes may add more).
  explicit Overlay(size_t capacity) { entries_.reserve(capacity); }
  // The path's entry, made from the committed document when it is new. `unread` makes a new
  // entry without reading the path: nothing before, and `held` as given.
  Entry& entryFor(const std::string& path, const Store& store,
                  std::optional<Op::Held> unread = std::nullopt) {
    if (Entry* entry = find(path)) return *entry;
    // The index points into the entries' paths: it is made again when they move.
    const bool moves = entries_.size() == entries_.capacity();
    if (unread) {
      entries_.push_back({path, nullptr, nullptr, *unread});
    } else {
      DocumentPtr committed = store.get(path);
      entries_.push_back(
          {path, committed, committed, committed ? Op::Held::kDocument : Op::Held::kNothing});
    }
    if (moves) {
      index_.clear();
    } else if (!index_.empty()) {
      index_.emplace(entries_.back().path, entries_.size() - 1);
    }
    return entries_.back();
  }
  Entry* find(const std::string& path) {
    if (entries_.size() <= kLinearSearchLimit) {
      for (Entry& entry : entries_) {
        if (entry.path == path) return &entry;
      }
      return nullptr;
    }
    if (index_.empty()) {
      for (size_t i = 0; i < entries_.size(); ++i) index_.emplace(entries_[i].path, i);
    }
    auto it = index_.find(path);
    return it == index_.end() ? nullptr : &entries_[it->second];
  }
  std::vector<Entry>& entries() { return entries_; }

 private:
  // Most lists are short, and a linear search beats hashing there; long ones get an index.
  static constexpr size_t kLinearSearchLimit = 16;

  std::vector<Entry> entries_;
  std::unordered_map<std::string_view, size_t> index_;
};

// ---- Store ----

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

std::vector<std::string> Store::indexedFieldsOf(std::string_view collectionPath) const {
  std::vector<std::string> fields;
  for (const IndexedField& indexed : indexedFields_) {
    if (indexed.collectionPath == collectionPath) fields.push_back(indexed.field);
  }
  return fields;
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

bool Store::isLoading(std::string_view collectionPath) const {
  return std::any_of(loads_.begin(), loads_.end(), [&](const CollectionLoad& load) {
    return load.collectionPath() == collectionPath;
  });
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

// ---- loading in the background ----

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

// ---- sections ----

Store::SectionScope::SectionScope(Store& store, bool mayGuess) : store_(store) {
  if (store.inSection_) {
    throw std::logic_error(
        "quelvo: se empezó un commit, una transacción o idle dentro de otro; dentro de una "
        "sección se escribe con applyLocked o commitLater");
  }
  store.runDeferred();  // work queued earlier keeps its place in line
  store.inSection_ = true;
  store.sectionReads_.clear();
  // A shared backend's section first brings memory up to what the other computers wrote, so
  // the section's reads and checks see it.
  try {
    store.applyRemote(store.backend_->beginCommit(mayGuess));
  } catch (...) {
    store.backend_->endCommit();
    store.inSection_ = false;
    throw;
  }
}

Store::SectionScope::~SectionScope() {
  store_.sectionReads_.clear();
  store_.backend_->endCommit();
  store_.inSection_ = false;
}

void Store::pauseBeforeRunning(int run) {
  if (run < 3) return;
  uint8_t byte = 0;
  secureRandomBytes(std::span<uint8_t>(&byte, 1));
  const int most = 1 << std::min(run - 2, 5);  // up to 2, 4, … 32 ms
  std::this_thread::sleep_for(std::chrono::milliseconds(1 + byte % most));
}

std::vector<Change> Store::commit(const std::vector<Write>& writes) {
  return exclusive([&] { return applyLocked(writes); });
}

void Store::commitLater(std::vector<Write> writes) {
  defer([this, writes = std::move(writes)] { commit(writes); });
}

void Store::idle() {
  exclusive([] {});
}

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

DocumentPtr Store::held(std::string_view path) const {
  auto [collectionPath, id] = splitDocumentPath(path);
  auto it = collections_.find(collectionPath);
  if (it == collections_.end()) return nullptr;
  if (it->second->holds(id) || it->second->isResident()) return it->second->find(id);
  return nullptr;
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

std::optional<Op::Held> Store::leftUnread(const Write& write) const {
  // Only a backend that refuses a create of a path it holds is spared the read; memory answers
  // at no cost where it knows.
  if (!backend_->checksCreates()) return std::nullopt;
  DocumentPtr known;
  if (knows(write.path, known)) return std::nullopt;
  if (write.kind == Write::Kind::kCreate) return Op::Held::kNew;
  // A whole document set where nobody keeps what was there: its change has no `before`.
  if (write.kind == Write::Kind::kSet && !write.merge &&
      isOnDemand(splitDocumentPath(write.path).first)) {
    return Op::Held::kUnknown;
  }
  return std::nullopt;
}

std::vector<Change> Store::applyLocked(const std::vector<Write>& writes) {
  if (!inSection_) return commit(writes);

  // One commit time for every serverTimestamp of the list. Each write sees the ones before it
  // through the overlay; any failure ends the commit before the backend is touched.
  const Timestamp now = this->now();
  Overlay overlay(writes.size());
  const auto resolve = [&](const Write& write) {
    if (!isNormalizedPath(write.path) || !isDocumentPath(write.path)) {
      throw StoreError("invalid-argument", "Ruta de documento inválida: " + write.path);
    }
    // A create at a path made for it alone (knownNew) is never read; the backend still checks.
    const std::optional<Op::Held> unread =
        write.knownNew ? std::optional<Op::Held>(Op::Held::kNew) : leftUnread(write);
    Overlay::Entry& entry = overlay.entryFor(write.path, *this, unread);
    entry.after = resolveWrite(write, entry.after, now);
  };
  const auto pending = [&] {
    std::vector<Change> changes;
    changes.reserve(overlay.entries().size());
    for (const Overlay::Entry& entry : overlay.entries()) {
      changes.push_back({entry.path, entry.before, entry.after});
    }
    return changes;
  };
  for (const Write& write : writes) resolve(write);
  // The companions' writes follow from the commit's own; the hook's (the activity record) take
  // note of all of them. All join the same commit, and the hook hears afterwards whether it was
  // stored.
  if (!companions_.empty() && !overlay.entries().empty()) {
    const std::vector<Change> tentative = pending();
    const std::function<DocumentPtr(const std::string&)> current =
        [&](const std::string& path) -> DocumentPtr {
      if (Overlay::Entry* entry = overlay.find(path)) return entry->after;
      return get(path);
    };
    std::vector<Write> added;
    const auto companions = companions_;
    for (const auto& [id, companion] : companions) {
      for (Write& write : (*companion)(tentative, current)) added.push_back(std::move(write));
    }
    for (const Write& write : added) resolve(write);
  }
  CommitHook* hook = commitHook_.get();
  struct HookOutcome {
    CommitHook* hook;
    bool stored = false;
    ~HookOutcome() {
      if (hook != nullptr) hook->finished(stored);
    }
  } outcome{hook};
  if (hook != nullptr) {
    for (const Write& write : hook->extraWrites(*this, pending())) resolve(write);
  }
  std::vector<Overlay::Entry>& entries = overlay.entries();
  if (entries.empty()) return {};
  // A collection half read in the background is read to its end before it changes, so what was
  // read stays true.
  if (!loads_.empty()) {
    for (const Overlay::Entry& entry : entries) settleLoad(splitDocumentPath(entry.path).first);
  }

  // One backend round trip; if it fails, memory and listeners are untouched.
  std::vector<Op> ops;
  ops.reserve(entries.size());
  for (Overlay::Entry& entry : entries) {
    ops.push_back({entry.path, std::nullopt, entry.held});
    if (entry.after) ops.back().data = encodeDocument(*entry.after);
  }
  backend_->commit(ops);
  outcome.stored = true;

  // Memory follows the backend, and listeners hear of it before the commit returns.
  std::vector<Change> changes;
  changes.reserve(entries.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    if (auto kept = sectionReads_.find(ops[i].path); kept != sectionReads_.end()) {
      kept->second = entries[i].after;
    }
    index(ops[i].path, entries[i].after);
    changes.push_back(
        {std::move(ops[i].path), std::move(entries[i].before), std::move(entries[i].after)});
  }
  notify(changes);
  return changes;
}

std::function<void()> Store::addCompanion(Companion companion) {
  uint64_t id = nextCompanionId_++;
  companions_.emplace_back(id, std::make_shared<const Companion>(std::move(companion)));
  return [weak = std::weak_ptr<Store*>(self_), id] {
    if (auto self = weak.lock()) {
      std::erase_if((*self)->companions_, [id](const auto& entry) { return entry.first == id; });
    }
  };
}

// ---- listeners and the deferred queue ----

std::function<void()> Store::subscribe(Listener listener) {
  uint64_t id = nextListenerId_++;
  listeners_.emplace_back(id, std::make_shared<const Listener>(std::move(listener)));
  return [weak = std::weak_ptr<Store*>(self_), id] {
    if (auto self = weak.lock()) (*self)->removeListener(id);
  };
}

void Store::removeListener(uint64_t id) {
  std::erase_if(listeners_, [id](const auto& entry) { return entry.first == id; });
}

void Store::notify(const std::vector<Change>& changes) {
  // Listeners added or removed by a listener take effect from the next notification.
  auto snapshot = listeners_;
  for (const auto& [id, listener] : snapshot) {
    try {
      (*listener)(changes);
    } catch (const std::exception& e) {
      reportFailure("un oyente del almacén falló", &e);
    } catch (...) {
      reportFailure("un oyente del almacén falló", nullptr);
    }
  }
}

void Store::defer(std::function<void()> task) { deferred_.push_back(std::move(task)); }

void Store::runDeferred() {
  if (inSection_ || draining_) return;
  draining_ = true;
  while (!deferred_.empty()) {
    std::function<void()> task = std::move(deferred_.front());
    deferred_.pop_front();
    try {
      task();
    } catch (const std::exception& e) {
      reportFailure("una tarea en cola falló", &e);
    } catch (...) {
      reportFailure("una tarea en cola falló", nullptr);
    }
  }
  draining_ = false;
}

}  // namespace quelvo
