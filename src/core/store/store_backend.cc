#include "core/store/store_backend.h"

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
         return !holds || visit(sequence, path, data);
       });
}

void StoreBackend::keepLookup(std::string_view, std::string_view) {}

}  // namespace quelvo
