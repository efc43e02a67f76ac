// Paths and field paths. A path is "/"-separated segments: an even count names a document
// (orgs/local), an odd count a collection (orgs/local/members). A field path is "."-separated
// field names inside a document (settings.notify). The store keys documents by the normalised
// text that joinPath gives. Pure functions; thread-safe.
#ifndef QUELVO_CORE_STORE_PATHS_H_
#define QUELVO_CORE_STORE_PATHS_H_

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/store/value.h"

namespace quelvo {

// The segments of `path`; empty segments (leading, trailing or doubled "/") are dropped.
std::vector<std::string> pathSegments(std::string_view path);

// The segments of every piece, in order, joined with single "/": the normalised form.
std::string joinPath(std::initializer_list<std::string_view> pieces);
template <typename... Pieces>
std::string joinPath(const Pieces&... pieces) {
  return joinPath({std::string_view(pieces)...});
}

// True when `path` is already in the form joinPath gives: no empty segment, not empty.
bool isNormalizedPath(std::string_view path);

// An even number of segments (the empty path counts as even, as it has none).
bool isDocumentPath(std::string_view path);

// The path without its last segment; the empty path for a one-segment path.
std::string parentPath(std::string_view path);

// The last segment (a document or collection id); a view into `path`.
std::string_view lastSegment(std::string_view path);

// A non-empty id without "/": one path segment. Ids that come from a page are checked with it
// before they are put in a path, so no request can reach a document outside the collection it
// names.
bool isDocumentId(std::string_view id);

// "{collection}/{id}"; the caller has checked the id with isDocumentId.
std::string documentPath(std::string_view collection, std::string_view id);

// A normalised document path split at its last "/": collection path and id. A one-segment path
// lies in the root collection "".
std::pair<std::string_view, std::string_view> splitDocumentPath(std::string_view path);

// The path of `id` inside `collection`: "{collection}/{id}", or the id alone in the root
// collection "".
std::string childPath(std::string_view collection, std::string_view id);

// True when `path` and `pattern` (both normalised) have the same segments, a pattern segment
// "*" standing for any one segment: orgs/local/appointments/a1/events matches
// orgs/local/appointments/*/events.
bool matchesPathPattern(std::string_view path, std::string_view pattern);

// The names of a dotted field path: "a.b.c" gives a, b, c.
using FieldPath = std::vector<std::string>;
FieldPath splitFieldPath(std::string_view dotted);

// The value at `fieldPath` inside `document`, or nullptr when absent. Every step but the last
// must be a plain map. The value reached may be null (present).
const Value* fieldValue(const Map& document, std::string_view fieldPath);
const Value* fieldValue(const Map& document, const FieldPath& names);

// One field change of an update: the names to walk and the value (or FieldTransform) to put.
struct FieldUpdate {
  FieldPath names;
  Value value;
};

// A map keyed by dotted field paths, as a list of FieldUpdates in key order:
// {settings.notify: x, name: y} gives ((settings, notify), x) and ((name), y).
std::vector<FieldUpdate> splitFieldPaths(const Map& fieldPaths);

}  // namespace quelvo

#endif  // QUELVO_CORE_STORE_PATHS_H_
