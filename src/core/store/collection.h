// Collection: what the store holds in memory of one collection. A resident collection holds
// every one of its documents, in the order their ids first appeared (a removed id leaves a hole
// that compaction later squeezes out), with the equality indexes declared for it. A collection
// that is not resident only caches documents the store has already read or written, by id; their
// order means nothing, and anything it does not hold must be asked of the backend.
// Single-threaded, like the Store.
#ifndef QUELVO_CORE_STORE_COLLECTION_H_
#define QUELVO_CORE_STORE_COLLECTION_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/store/field_index.h"
#include "core/store/value.h"

namespace quelvo {

// A document read from the backend, with the sequence that orders it among its collection.
struct LoadedDoc {
  int64_t sequence = 0;
  std::string id;
  DocumentPtr document;
};

class Collection {
 public:
  struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };

  // An empty collection that caches documents (not resident).
  Collection() = default;
  // The resident collection of `documents` (their sequences in any order) with an equality
  // index on each of `indexedFields`.
  static std::unique_ptr<Collection> resident(std::vector<LoadedDoc> documents,
                                              const std::vector<std::string>& indexedFields);
  Collection(const Collection&) = delete;
  Collection& operator=(const Collection&) = delete;

  bool isResident() const { return resident_; }
  size_t size() const { return ids_.size(); }
  // The document held for `id`, or null (for a collection that is not resident: not cached).
  const DocumentPtr* find(std::string_view id) const;
  // Puts or replaces the document; a new id goes last.
  void put(std::string_view id, DocumentPtr document);
  void erase(std::string_view id);

  // Visits (id, document) in order. Only meaningful for a resident collection.
  template <typename Visit>
  void forEach(Visit visit) const {
    for (const Ids::value_type* node : order_) {
      if (node != nullptr) visit(std::string_view(node->first), node->second.document);
    }
  }
  // Adds an equality index on `field` and fills it (resident collections only).
  void addIndex(const std::string& field);
  const std::vector<FieldIndex>& indexes() const { return indexes_; }

 private:
  struct Slot {
    DocumentPtr document;
    size_t position;  // in `order_`
  };
  using Ids = std::unordered_map<std::string, Slot, TextHash, std::equal_to<>>;

  void compact();

  bool resident_ = false;
  Ids ids_;
  // Ids in the order they first appeared; null where an id was removed. Map nodes never move,
  // so pointing at them is safe until they are erased.
  std::vector<Ids::value_type*> order_;
  size_t holes_ = 0;
  std::vector<FieldIndex> indexes_;
};

}  // namespace quelvo

#endif  // QUELVO_CORE_STORE_COLLECTION_H_
