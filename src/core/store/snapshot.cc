/*
 * Store rows become snapshots here, and snapshots become Values for the page; document data passes
 * from row to snapshot as a shared pointer.
 */
#include "core/store/snapshot.h"

#include "core/store/paths.h"

namespace quelvo {

std::string_view DocSnapshot::id() const { return lastSegment(path); }

const Value* DocSnapshot::get(std::string_view fieldPath) const {
  // A null answer does not tell a missing document from a missing field; exists() does.
  return data ? fieldValue(*data, fieldPath) : nullptr;
}

QueryResult toQueryResult(const std::vector<ListedDoc>& docs) {
  QueryResult result;
  result.docs.reserve(docs.size());
  // The row's id is dropped because DocSnapshot::id() derives it from the path.
  for (const ListedDoc& doc : docs) result.docs.push_back({doc.path, doc.data});
  return result;
}

Value snapshotToValue(const DocSnapshot& snapshot) {
  Map out;
  out.reserve(4);
  out.appendUnique("id", Value(snapshot.id()));
  out.appendUnique("path", Value(snapshot.path));
  out.appendUnique("exists", Value(snapshot.exists()));
  out.appendUnique("data", snapshot.data ? Value(*snapshot.data) : Value());
  return out;
}

Value queryResultToValue(const QueryResult& result) {
  Array docs;
  docs.reserve(result.docs.size());
  // Result order is kept, and no results give an empty "docs" array.
  for (const DocSnapshot& snapshot : result.docs) docs.push_back(snapshotToValue(snapshot));
  return Map{{"docs", std::move(docs)}};
}

}  // namespace quelvo
