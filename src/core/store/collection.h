// Collection: what the store holds in memory of one collection. A resident collection holds
// every one of its documents, in the order their ids first appeared (a removed id leaves a hole
// that compaction later squeezes out), with the equality indexes declared for it. A collection
// that is not resident only caches documents the store has already read or written, by id; their
// order means nothing, and anything it does not hold must be asked of the backend.
//
// Documents loaded from the backend arrive in id order and are kept as their stored text until
// first read, then parsed once: most documents of a long history are never read in a session,
// and their text is less than half the memory of the parsed document. Their ids and texts sit in
// large blocks, and they are found by binary search, so loading years of them costs a few large
// allocations instead of several per document. Documents put later are kept by id in a hash
// map. Equality-index keys of loaded documents are read from their text as they are loaded.
// Single-threaded, like the Store.
#ifndef QUELVO_CORE_STORE_COLLECTION_H_
#define QUELVO_CORE_STORE_COLLECTION_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/store/field_index.h"
#include "core/store/value.h"

namespace quelvo {

class Collection {
 public:
  struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };

  // An empty collection at `path` that caches documents (not resident).
  explicit Collection(std::string path) : path_(std::move(path)) {}
  Collection(const Collection&) = delete;
  Collection& operator=(const Collection&) = delete;

  const std::string& path() const { return path_; }
  bool isResident() const { return resident_; }
  size_t size() const { return size_; }
  bool holds(std::string_view id) const { return entryOf(id) != nullptr; }
  // The document held for `id`, or null (for a collection that is not resident: not cached).
  // Throws StoreError("invalid-argument", …) naming the path of a stored text that is damaged.
  DocumentPtr find(std::string_view id) const;
  // Puts or replaces the document; a new id goes last.
  void put(std::string_view id, DocumentPtr document);
  void erase(std::string_view id);

  // Visits (id, document) in order; only meaningful for a resident collection. Throws as find.
  template <typename Visit>
  void forEach(Visit visit) const {
    for (const Entry* entry : order_) {
      if (entry != nullptr) visit(entry->id, parsed(*entry));
    }
  }
  // As forEach, leaving out the documents still held as their stored text that cannot hold the
  // text `operand` anywhere, without parsing them: a stored text without a backslash writes every
  // text it holds as itself between quotes. For a query with an "==" or "array-contains" filter
  // on a text, so that its first run does not parse the whole collection.
  template <typename Visit>
  void forEachMayHold(std::string_view operand, Visit visit) const {
    const TextFinder finder(operand);
    for (const Entry* entry : order_) {
      if (entry == nullptr) continue;
      if (!entry->document && !finder.mayHold(entry->text)) continue;
      visit(entry->id, parsed(*entry));
    }
  }
  // Adds an equality index on `field` and fills it (resident collections only).
  void addIndex(const std::string& field);
  const std::vector<FieldIndex>& indexes() const { return indexes_; }

  // ---- loading (CollectionLoad) ----

  // Starts an equality index on `field` that `addLoaded` fills.
  void startIndex(const std::string& field) { indexes_.emplace_back(field); }
  // Adds a document read from the backend as its stored `text` (already checked to be a JSON
  // object), with the text each index's field holds, where it holds one. Ids come in increasing
  // byte order.
  void addLoaded(int64_t sequence, std::string_view id, std::string_view text,
                 const std::vector<std::optional<std::string_view>>& indexKeys);
  // Orders what was loaded by sequence; the collection is resident from now on.
  void finishLoading();

 private:
  // Finds a text, quoted, in stored texts.
  class TextFinder {
   public:
    explicit TextFinder(std::string_view text);
    TextFinder(const TextFinder&) = delete;
    TextFinder& operator=(const TextFinder&) = delete;
    // False only when `stored` holds no escape and not the quoted text.
    bool mayHold(std::string_view stored) const;

   private:
    std::string quoted_;
    std::boyer_moore_horspool_searcher<std::string::const_iterator> searcher_;
  };

  struct Entry {
    std::string_view id;
    // The parsed document; null while only the text is held, and in a removed loaded entry.
    mutable DocumentPtr document;
    // The stored text until the document is first parsed.
    mutable std::string_view text;
    size_t position = 0;  // in `order_`
    bool removed = false;
  };

  const Entry* entryOf(std::string_view id) const;
  Entry* entryOf(std::string_view id) {
    return const_cast<Entry*>(std::as_const(*this).entryOf(id));
  }
  const DocumentPtr& parsed(const Entry& entry) const;
  // A copy of `text` in the blocks.
  std::string_view keep(std::string_view text);
  void compact();

  std::string path_;
  bool resident_ = false;
  size_t size_ = 0;
  // Loaded entries in id order; never grows once loading has finished, so pointers stay good.
  std::vector<Entry> loaded_;
  std::vector<std::unique_ptr<char[]>> blocks_;
  size_t blockSize_ = 0;  // of the last block
  size_t blockUsed_ = 0;  // of the last block
  // Entries put after loading (every entry of a collection that is not resident); each `id`
  // views its own key.
  std::unordered_map<std::string, Entry, TextHash, std::equal_to<>> added_;
  // Entries in the order their ids first appeared; null where one was removed.
  std::vector<Entry*> order_;
  size_t holes_ = 0;
  // While loading: the sequence of each loaded entry.
  std::vector<int64_t> sequences_;
  std::vector<FieldIndex> indexes_;
};

// The stored document `data` of `path`, parsed. Throws StoreError("invalid-argument", …) naming
// the path when the text is not a JSON object.
DocumentPtr parseStored(std::string_view path, std::string_view data);

}  // namespace quelvo

#endif  // QUELVO_CORE_STORE_COLLECTION_H_
