/*
 * Turns references and write lists into calls on the Store. Reads go through `get`, `getMany` and
 * `query` and come back as snapshots or query results. A DocRef's writes each become a commit of
 * one write, while Batch and Transaction only append to a list. Batch sends its list itself; a
 * Transaction's list is applied by StoreRefs::runTransaction, inside the section its reads ran in.
 */
#include "core/store/store_refs.h"

#include "core/base/random_ids.h"
#include "core/store/paths.h"

namespace quelvo {
namespace {

DocSnapshot read(const Store& store, const DocRef& ref) {
  return {ref.path(), store.get(ref.path())};
}

// What memory does not hold is read in one go.
std::vector<DocSnapshot> readAll(const Store& store, const std::vector<DocRef>& refs) {
  // getMany answers by position, so documents[i] belongs to refs[i]: a missing document leaves a
  // null there, and a reference given twice is answered twice.
  std::vector<std::string> paths;
  paths.reserve(refs.size());
  for (const DocRef& ref : refs) paths.push_back(ref.path());
  std::vector<DocumentPtr> documents = store.getMany(paths);
  std::vector<DocSnapshot> out;
  out.reserve(refs.size());
  for (size_t i = 0; i < refs.size(); ++i) out.push_back({paths[i], std::move(documents[i])});
  return out;
}

}  // namespace

// ---- QueryRef ----

QueryRef QueryRef::where(std::string field, std::string op, Value value) const {
  // The copy leaves this query as it was, so one base query can be refined in several ways. The
  // filter joins those already there.
  QuerySpec spec = spec_;
  spec.filters.push_back({std::move(field), std::move(op), std::move(value)});
  return {*store_, std::move(spec)};
}

QueryRef QueryRef::orderBy(std::string field, Direction dir) const {
  QuerySpec spec = spec_;
  spec.orders.push_back({std::move(field), dir});
  return {*store_, std::move(spec)};
}

QueryRef QueryRef::limit(size_t n) const {
  QuerySpec spec = spec_;
  // Both fields are set because the last call wins: limitToLast(5).limit(2) keeps the first 2, not
  // the last 2.
  spec.limit = n;
  spec.limitToLast = false;
  return {*store_, std::move(spec)};
}

QueryRef QueryRef::limitToLast(size_t n) const {
  QuerySpec spec = spec_;
  spec.limit = n;
  spec.limitToLast = true;
  return {*store_, std::move(spec)};
}

QueryResult QueryRef::get() const { return toQueryResult(store_->query(spec_)); }

// ---- DocRef ----

DocRef::DocRef(Store& store, std::string_view path) : store_(&store), path_(joinPath(path)) {}

std::string_view DocRef::id() const { return lastSegment(path_); }

CollectionRef DocRef::parent() const { return CollectionRef(*store_, parentPath(path_)); }

CollectionRef DocRef::collection(std::string_view id) const {
  return CollectionRef(*store_, joinPath(path_, id));
}

DocSnapshot DocRef::get() const { return read(*store_, *this); }

void DocRef::set(Map data, SetOptions options) const {
  // Commit opens its own section, so this throws std::logic_error when called inside one; there,
  // write through the Transaction. Without merge the data replaces the whole document.
  store_->commit({Write::set(path_, std::move(data), options.merge)});
}

void DocRef::create(Map data) const { store_->commit({Write::create(path_, std::move(data))}); }

void DocRef::update(const Map& fieldPaths) const {
  // Updating a document that does not exist throws StoreError and writes nothing.
  store_->commit({Write::updateFields(path_, fieldPaths)});
}

// Removing a document that does not exist is no error.
void DocRef::remove() const { store_->commit({Write::remove(path_)}); }

// ---- CollectionRef ----

CollectionRef::CollectionRef(Store& store, std::string_view path)
    : QueryRef(store, QuerySpec{joinPath(path), {}, {}, std::nullopt, false}) {}

std::string_view CollectionRef::id() const { return lastSegment(path()); }

DocRef CollectionRef::doc() const { return doc(autoId()); }

DocRef CollectionRef::doc(std::string_view id) const {
  return DocRef(store(), joinPath(path(), id));
}

DocRef CollectionRef::add(Map data) const {
  DocRef ref = doc();
  ref.set(std::move(data));
  return ref;
}

std::vector<DocRef> CollectionRef::listDocuments() const {
  std::vector<DocRef> out;
  // Reads the whole collection, documents included, though only the ids are used.
  store().forEachIn(path(),
                    [&](std::string_view id, const DocumentPtr&) { out.push_back(doc(id)); });
  return out;
}

// ---- Batch ----

Batch& Batch::create(const DocRef& ref, Map data) {
  writes_.push_back(Write::create(ref.path(), std::move(data)));
  return *this;
}

Batch& Batch::set(const DocRef& ref, Map data, SetOptions options) {
  writes_.push_back(Write::set(ref.path(), std::move(data), options.merge));
  return *this;
}

Batch& Batch::update(const DocRef& ref, const Map& fieldPaths) {
  writes_.push_back(Write::updateFields(ref.path(), fieldPaths));
  return *this;
}

Batch& Batch::remove(const DocRef& ref) {
  writes_.push_back(Write::remove(ref.path()));
  return *this;
}

// The list is not emptied, so a second call commits the same writes again.
std::vector<Change> Batch::commit() { return store_->commit(writes_); }

// ---- Transaction ----

DocSnapshot Transaction::get(const DocRef& ref) const { return read(*store_, ref); }

QueryResult Transaction::get(const QueryRef& query) const {
  // Only the query's spec is used; it runs on the transaction's store.
  return toQueryResult(store_->query(query.spec()));
}

std::vector<DocSnapshot> Transaction::getAll(const std::vector<DocRef>& refs) const {
  return readAll(*store_, refs);
}

Transaction& Transaction::create(const DocRef& ref, Map data) {
  // Nothing is checked here. At commit each write sees the earlier ones, so a create followed by
  // an update of the same path works, and the reverse order fails if the document is missing.
  writes_.push_back(Write::create(ref.path(), std::move(data)));
  return *this;
}

Transaction& Transaction::createAtNewPath(const DocRef& ref, Map data) {
  // A path already written by this same transaction is still noticed: a second create there is
  // refused.
  writes_.push_back(Write::createAtNewPath(ref.path(), std::move(data)));
  return *this;
}

Transaction& Transaction::set(const DocRef& ref, Map data, SetOptions options) {
  writes_.push_back(Write::set(ref.path(), std::move(data), options.merge));
  return *this;
}

Transaction& Transaction::update(const DocRef& ref, const Map& fieldPaths) {
  writes_.push_back(Write::updateFields(ref.path(), fieldPaths));
  return *this;
}

Transaction& Transaction::remove(const DocRef& ref) {
  writes_.push_back(Write::remove(ref.path()));
  return *this;
}

// ---- StoreRefs ----

std::vector<DocSnapshot> StoreRefs::getAll(const std::vector<DocRef>& refs) const {
  return readAll(*store_, refs);
}

}  // namespace quelvo
