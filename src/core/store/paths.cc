/*
 * Splits, joins and matches slash-separated document paths, and walks dotted field paths through
 * nested maps. The two kinds treat empty pieces differently: slash paths drop them through
 * forEachPiece, while dotted paths keep them as empty names. Functions returning a string_view
 * point into the caller's text, which must outlive the result.
 */
#include "core/store/paths.h"

#include <algorithm>

namespace quelvo {
namespace {

// Calls visit(segment) for each non-empty piece of `text` split on `separator`.
template <typename Visit>
void forEachPiece(std::string_view text, char separator, Visit visit) {
  size_t start = 0;
  // The bound is inclusive, so a trailing separator leaves one last empty piece, which the length
  // test skips. For "a//b" the visits are a and b.
  while (start <= text.size()) {
    size_t end = text.find(separator, start);
    if (end == std::string_view::npos) end = text.size();
    if (end > start) visit(text.substr(start, end - start));
    start = end + 1;
  }
}

}  // namespace

std::vector<std::string> pathSegments(std::string_view path) {
  std::vector<std::string> segments;
  forEachPiece(path, '/', [&](std::string_view s) { segments.emplace_back(s); });
  return segments;
}

std::string joinPath(std::initializer_list<std::string_view> pieces) {
  std::string out;
  for (std::string_view piece : pieces) {
    forEachPiece(piece, '/', [&](std::string_view s) {
      if (!out.empty()) out += '/';
      out.append(s);
    });
  }
  return out;
}

bool isNormalizedPath(std::string_view path) {
  return !path.empty() && path.front() != '/' && path.back() != '/' &&
         path.find("//") == std::string_view::npos;
}

bool isDocumentPath(std::string_view path) {
  size_t count = 0;
  forEachPiece(path, '/', [&](std::string_view) { ++count; });
  return count % 2 == 0;
}

std::string parentPath(std::string_view path) {
  std::vector<std::string> segments = pathSegments(path);
  std::string out;
  // Writing i + 1 < size, not i < size - 1, avoids unsigned wraparound when there are no segments.
  // The result comes out normalised: "/a//b/c" gives "a/b".
  for (size_t i = 0; i + 1 < segments.size(); ++i) {
    if (i > 0) out += '/';
    out += segments[i];
  }
  return out;
}

std::string_view lastSegment(std::string_view path) {
  while (!path.empty() && path.back() == '/') path.remove_suffix(1);
  size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool isDocumentId(std::string_view id) {
  return !id.empty() && id.find('/') == std::string_view::npos;
}

// Always writes the slash, so an empty collection would give "/id"; childPath handles that case.
std::string documentPath(std::string_view collection, std::string_view id) {
  std::string path(collection);
  path += '/';
  path += id;
  return path;
}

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

// Compares one segment per round and cuts both texts past their slash. Only a segment that is
// exactly "*" is a wildcard; "a*" is matched literally.
bool matchesPathPattern(std::string_view path, std::string_view pattern) {
  while (true) {
    const size_t pathEnd = std::min(path.find('/'), path.size());
    const size_t patternEnd = std::min(pattern.find('/'), pattern.size());
    const std::string_view wanted = pattern.substr(0, patternEnd);
    if (wanted != "*" && wanted != path.substr(0, pathEnd)) return false;
    const bool pathOver = pathEnd == path.size();
    const bool patternOver = patternEnd == pattern.size();
    if (pathOver || patternOver) return pathOver && patternOver;
    path.remove_prefix(pathEnd + 1);
    pattern.remove_prefix(patternEnd + 1);
  }
}

// Never returns an empty list: "" gives one empty name, and "a..b" gives a, an empty name and b.
FieldPath splitFieldPath(std::string_view dotted) {
  FieldPath names;
  size_t start = 0;
  while (true) {
    size_t dot = dotted.find('.', start);
    if (dot == std::string_view::npos) {
      names.emplace_back(dotted.substr(start));
      return names;
    }
    names.emplace_back(dotted.substr(start, dot - start));
    start = dot + 1;
  }
}

const Value* fieldValue(const Map& document, std::string_view fieldPath) {
  const Map* current = &document;
  while (true) {
    size_t dot = fieldPath.find('.');
    // With no dot left, substr takes the whole rest as the last name.
    const Value* value = current->find(fieldPath.substr(0, dot));
    if (dot == std::string_view::npos || value == nullptr) return value;
    if (!isPlainMap(*value)) return nullptr;
    current = &value->asMap();
    fieldPath.remove_prefix(dot + 1);
  }
}

// Same walk as the overload above, for a path split beforehand, so repeated lookups don't search
// for dots again. An empty list of names gives nullptr.
const Value* fieldValue(const Map& document, const FieldPath& names) {
  const Map* current = &document;
  const Value* value = nullptr;
  for (const std::string& name : names) {
    if (value != nullptr) {
      // Tested only when another name follows, so the last value may be of any type.
      if (!isPlainMap(*value)) return nullptr;
      current = &value->asMap();
    }
    value = current->find(name);
    if (value == nullptr) return nullptr;
  }
  return value;
}

std::vector<FieldUpdate> splitFieldPaths(const Map& fieldPaths) {
  std::vector<FieldUpdate> updates;
  updates.reserve(fieldPaths.size());
  for (const auto& [key, value] : fieldPaths) updates.push_back({splitFieldPath(key), value});
  return updates;
}

}  // namespace quelvo
