/*
 * Answers the lookup searches and batch reads with nothing but the backend's own scan and read, so
 * a backend that keeps no lookup gives the same answers. Both searches walk the whole collection,
 * test each row's JSON and hand matches to the caller's visitor. The two keep functions do
 * nothing, since these searches need no preparation.
 */
#include "core/store/store_backend.h"

#include <algorithm>

#include "core/store/json.h"
#include "core/store/paths.h"

namespace quelvo {

void StoreBackend::scanEqual(std::string_view collectionPath, std::string_view field,
                             std::string_view text, const RowVisitor& visit) {
  const std::vector<std::vector<std::string>> fields{splitFieldPath(field)};
  scan(collectionPath, std::string_view(),
       [&](int64_t sequence, std::string_view path, std::string_view data) {
         bool holds = false;
         try {
           scanTextFields(data, fields,
                          [&](size_t, std::string_view held) { holds = held == text; });
         } catch (const std::exception&) {
           holds = false;  // a text that is not JSON holds no field
         }
         // A row that does not match answers true, so the scan moves on; a match leaves that
         // choice to `visit`.
         return !holds || visit(sequence, path, data);
       });
}

void StoreBackend::readMany(
    const std::vector<std::string>& paths,
    const std::function<void(std::string_view path, std::string_view data)>& visit) {
  for (const std::string& path : paths) {
    // The answer of `read` is dropped: a path without a row is skipped, and one listed twice is
    // read twice.
    read(path, [&](std::string_view data) { visit(path, data); });
  }
}

void StoreBackend::keepLookup(std::string_view, std::string_view) {}

void StoreBackend::scanContains(std::string_view collectionPath, std::string_view field,
                                std::string_view text, const RowVisitor& visit) {
  const FieldPath names = splitFieldPath(field);
  scan(collectionPath, std::string_view(),
       [&](int64_t sequence, std::string_view path, std::string_view data) {
         bool holds = false;
         try {
           const Map document = decodeDocument(data);
           const Value* items = fieldValue(document, names);
           // Elements are compared whole: in ["ana", "gil"], "gil" matches and "gi" does not.
           holds = items != nullptr && items->isArray() &&
                   std::any_of(items->asArray().begin(), items->asArray().end(),
                               [&](const Value& item) {
                                 return item.isString() && item.asString() == text;
                               });
         } catch (const std::exception&) {
           holds = false;  // a text that is not JSON holds no field
         }
         return !holds || visit(sequence, path, data);
       });
}

void StoreBackend::keepContainsLookup(std::string_view, std::string_view) {}

}  // namespace quelvo
