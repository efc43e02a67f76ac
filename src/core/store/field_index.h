// FieldIndex: the documents of one collection grouped by the text one of their fields holds, so
// an equality filter on that field with a text operand reads only the documents that can match
// instead of the whole collection. The store keeps one per declared (collection, field) and
// updates it on every change of that collection; a query only takes its candidates from the
// narrowest group and still applies every filter, order and limit, so its result and order are
// exactly those of a full scan. A document whose field is missing or holds anything but a text
// is in no group: no text operand can equal it. Single-threaded, like the Store.
#ifndef QUELVO_CORE_STORE_FIELD_INDEX_H_
#define QUELVO_CORE_STORE_FIELD_INDEX_H_

#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/store/paths.h"
#include "core/store/query.h"
#include "core/store/value.h"

namespace quelvo {

class FieldIndex {
 public:
  struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };
  using Ids = std::unordered_set<std::string, TextHash, std::equal_to<>>;

  // `field` is a dotted field path.
  explicit FieldIndex(std::string field);

  const std::string& field() const { return field_; }

  // The document `id` went from `before` to `after` (null where there was or is none).
  void update(std::string_view id, const Map* before, const Map* after);
  // A new document `id` holds the text `key` in the field (a document read as text).
  void add(std::string_view id, std::string_view key);
  const FieldPath& names() const { return names_; }
  // The ids whose field holds exactly `text` (an empty set when none).
  const Ids& idsWith(std::string_view text) const;

 private:
  const std::string* keyOf(const Map* document) const;

  std::string field_;
  FieldPath names_;
  std::unordered_map<std::string, Ids, TextHash, std::equal_to<>> groups_;
};

// The smallest group any of `indexes` offers for the "==" filters of `spec` with a text operand;
// null when no filter of the query can use an index (the query then reads the whole collection).
const FieldIndex::Ids* narrowestGroup(const std::vector<FieldIndex>& indexes,
                                      const QuerySpec& spec);

}  // namespace quelvo

#endif  // QUELVO_CORE_STORE_FIELD_INDEX_H_
