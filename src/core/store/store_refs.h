// The Store seen through references, for the domain code (booking, availability, members):
// StoreRefs hands out references that carry methods (DocRef, CollectionRef, QueryRef), write
// batches, and transactions that read and write as one section. References are cheap values naming
// a place; making one reads and writes nothing, and `doc`/`collection` do not check the path's
// parity (a wrong path fails when written). Queries never change the query they are called on.
// Single-threaded, like the Store; a reference must not outlive its store.
#ifndef QUELVO_CORE_STORE_STORE_REFS_H_
#define QUELVO_CORE_STORE_STORE_REFS_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/store/query.h"
#include "core/store/snapshot.h"
#include "core/store/store.h"

namespace quelvo {

class CollectionRef;

struct SetOptions {
  bool merge = false;
};

// A query over one collection, with its store: what to ask, asked when `get` is called.
class QueryRef {
 public:
  QueryRef(Store& store, QuerySpec spec) : store_(&store), spec_(std::move(spec)) {}

  QueryRef where(std::string field, std::string op, Value value) const;
  QueryRef orderBy(std::string field, Direction dir = Direction::kAsc) const;
  QueryRef limit(size_t n) const;
  // Same as limit(n) keeping the last n results.
  QueryRef limitToLast(size_t n) const;
  // The result now, from memory.
  QueryResult get() const;

  const QuerySpec& spec() const { return spec_; }
  Store& store() const { return *store_; }

 private:
  Store* store_;
  QuerySpec spec_;
};

class DocRef {
 public:
  // `path` is normalised with joinPath.
  DocRef(Store& store, std::string_view path);

  const std::string& path() const { return path_; }
  std::string_view id() const;
  CollectionRef parent() const;
  CollectionRef collection(std::string_view id) const;

  DocSnapshot get() const;
  // One-write commits.
  void set(Map data, SetOptions options = {}) const;
  void create(Map data) const;
  // `fieldPaths` keyed by dotted field paths.
  void update(const Map& fieldPaths) const;
  void remove() const;

  Store& store() const { return *store_; }

 private:
  Store* store_;
  std::string path_;
};

class CollectionRef : public QueryRef {
 public:
  // `path` is normalised with joinPath.
  CollectionRef(Store& store, std::string_view path);

  const std::string& path() const { return spec().collection; }
  std::string_view id() const;

  // The document `id` inside this collection; `doc()` makes a new automatic id.
  DocRef doc() const;
  DocRef doc(std::string_view id) const;
  // Sets `data` on a document with a new automatic id and answers it.
  DocRef add(Map data) const;
  // A reference for each document directly inside, in the store's list order.
  std::vector<DocRef> listDocuments() const;
};

// Writes collected to be committed together. Each adder answers the batch for chaining.
class Batch {
 public:
  explicit Batch(Store& store) : store_(&store) {}

  Batch& create(const DocRef& ref, Map data);
  Batch& set(const DocRef& ref, Map data, SetOptions options = {});
  Batch& update(const DocRef& ref, const Map& fieldPaths);
  Batch& remove(const DocRef& ref);
  // One commit of every write added, in order.
  std::vector<Change> commit();

  const std::vector<Write>& writes() const { return writes_; }

 private:
  Store* store_;
  std::vector<Write> writes_;
};

// Handed to the function of StoreRefs::runTransaction, a new one for each run of it. Reads see
// committed state only (never the transaction's own writes); writes are collected and committed
// once the function returns.
class Transaction {
 public:
  explicit Transaction(Store& store) : store_(&store) {}

  DocSnapshot get(const DocRef& ref) const;
  QueryResult get(const QueryRef& query) const;
  std::vector<DocSnapshot> getAll(const std::vector<DocRef>& refs) const;

  Transaction& create(const DocRef& ref, Map data);
  // create at a path whose id was made for it at random (an automatic id, a token): the commit
  // does not look whether one is there (Write::createAtNewPath).
  Transaction& createAtNewPath(const DocRef& ref, Map data);
  Transaction& set(const DocRef& ref, Map data, SetOptions options = {});
  Transaction& update(const DocRef& ref, const Map& fieldPaths);
  Transaction& remove(const DocRef& ref);

  const std::vector<Write>& writes() const { return writes_; }

 private:
  Store* store_;
  std::vector<Write> writes_;
};

class StoreRefs {
 public:
  explicit StoreRefs(Store& store) : store_(&store) {}

  DocRef doc(std::string_view path) const { return DocRef(*store_, path); }
  CollectionRef collection(std::string_view path) const { return CollectionRef(*store_, path); }
  Batch batch() const { return Batch(*store_); }
  std::vector<DocSnapshot> getAll(const std::vector<DocRef>& refs) const;

  // Runs `function(transaction)` in one section, then commits its writes in one commit, and
  // answers the function's result. If the function throws, nothing is written and the error
  // propagates; if the commit fails (code 6 on a create of an existing document, a backend
  // failure), nothing is written and that error propagates. On a shared backend a run that
  // turns out outdated (another computer committed meanwhile) has written nothing and runs again
  // with a new transaction, as Store::exclusive does every section: so `function` must be safe to
  // run again, which it is when its only effects are its reads and writes through the
  // transaction. Calling it from inside a section throws std::logic_error.
  template <typename Function>
  auto runTransaction(Function&& function) const -> std::invoke_result_t<Function&, Transaction&> {
    return store_->exclusive([&]() -> std::invoke_result_t<Function&, Transaction&> {
      Transaction transaction(*store_);
      if constexpr (std::is_void_v<std::invoke_result_t<Function&, Transaction&>>) {
        function(transaction);
        store_->applyLocked(transaction.writes());
      } else {
        auto result = function(transaction);
        store_->applyLocked(transaction.writes());
        return result;
      }
    });
  }

  Store& store() const { return *store_; }

 private:
  Store* store_;
};

}  // namespace quelvo

#endif  // QUELVO_CORE_STORE_STORE_REFS_H_
