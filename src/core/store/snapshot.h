// Snapshots: what a read answers. A DocSnapshot is one document as it was when read (its data
// shared and immutable, null when the document did not exist); a QueryResult is the documents
// of a query in result order. Plain values; safe to keep after the store has moved on.
#ifndef QUELVO_CORE_STORE_SNAPSHOT_H_
#define QUELVO_CORE_STORE_SNAPSHOT_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/store/value.h"

namespace quelvo {

struct DocSnapshot {
  std::string path;
  DocumentPtr data;  // null when the document does not exist

  bool exists() const { return data != nullptr; }
  // The document id: the last segment of the path.
  std::string_view id() const;
  // The value at a dotted field path, or nullptr when absent (or when the document is missing).
  const Value* get(std::string_view fieldPath) const;
};

struct QueryResult {
  std::vector<DocSnapshot> docs;  // each exists

  size_t size() const { return docs.size(); }
  bool empty() const { return docs.empty(); }
};

// A document directly inside a collection, as Store::list and Store::query answer it.
struct ListedDoc {
  std::string id;
  std::string path;
  DocumentPtr data;
};

QueryResult toQueryResult(const std::vector<ListedDoc>& docs);

// The page's wire forms: {"id", "path", "exists", "data": map or null} and {"docs": […]}.
Value snapshotToValue(const DocSnapshot& snapshot);
Value queryResultToValue(const QueryResult& result);

}  // namespace quelvo

#endif  // QUELVO_CORE_STORE_SNAPSHOT_H_
