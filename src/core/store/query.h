// Queries over the documents directly inside one collection: filters (all must match), orders
// (documents lacking an ordered field are dropped; ties and unordered results go by id) and a
// limit from the front or the back. Evaluation takes its candidates as a plain list so that an
// index can later hand it a narrower one. Pure functions; thread-safe.
#ifndef QUELVO_CORE_STORE_QUERY_H_
#define QUELVO_CORE_STORE_QUERY_H_

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/store/value.h"

namespace quelvo {

// `op` is one of "==", "!=", "<", "<=", ">", ">=", "array-contains", "array-contains-any",
// "in", "not-in"; any other text never matches. `field` is a dotted field path.
struct Filter {
  std::string field;
  std::string op;
  Value value;
};

enum class Direction { kAsc, kDesc };

struct Order {
  std::string field;
  Direction dir = Direction::kAsc;
};

struct QuerySpec {
  std::string collection;
  std::vector<Filter> filters;
  std::vector<Order> orders;
  std::optional<size_t> limit;
  bool limitToLast = false;  // with `limit`: keep the last `limit` results
};

// Whether `document` passes `filter`. A field that is absent never matches, whatever the op;
// range ops match only values of the operand's type rank.
bool matchesFilter(const Map& document, const Filter& filter);

// One document that may be in the result.
struct QueryCandidate {
  std::string_view id;
  const Map* document;
};

// Filters, sorts and limits `candidates` (which must all lie directly in spec.collection);
// answers the positions in `candidates` of the result, in result order.
std::vector<size_t> evaluateQuery(const QuerySpec& spec,
                                  std::span<const QueryCandidate> candidates);

// The wire form of a query:
//   {"collection": path, "filters": [{"field", "op", "value"}], "orders": [{"field", "dir"}],
//    "limit"?: n, "limitToLast"?: bool}
// Throws StoreError("invalid-argument", …) on any other shape.
QuerySpec decodeQuerySpec(const Value& json);

}  // namespace quelvo

#endif  // QUELVO_CORE_STORE_QUERY_H_
