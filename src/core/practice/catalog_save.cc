/*
 * Picks the id a catalog save writes under and compares typed texts regardless of letter case.
 */
#include "core/practice/catalog_save.h"

#include "core/base/random_ids.h"
#include "core/base/store_error.h"
#include "core/locale/typed_text.h"
#include "core/store/paths.h"

namespace quelvo::practice {

std::string recordIdForSave(const Store& store, std::string_view collection,
                            const std::optional<std::string>& id, const char* missingMessage) {
  if (!id || id->empty()) return autoId();
  // The form is tested before the lookup, so an id such as "a/b" never reaches documentPath, which
  // gets a single segment.
  if (!isDocumentId(*id) || store.get(documentPath(collection, *id)) == nullptr) {
    throw StoreError("not-found", missingMessage);
  }
  return *id;
}

bool sameIgnoringCase(std::string_view a, std::string_view b) {
  return a == b || locale::lowerText(a) == locale::lowerText(b);
}

}  // namespace quelvo::practice
